// The screen as sixel and kitty images: in sixel only the cells that changed
// are sent, where they are (in as few images over them as costs the terminal
// least, every pixel of each set), an image with only the colours it uses;
// in kitty the whole
// picture, always under the same image number, whenever anything changed.
// What a terminal shows after each refresh is the scaled screen, pixel for
// pixel.
#include "platform/terminal/pixel_picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/pc/palette.hpp"
#include "kitty_images.hpp"

namespace {

using platform::PixelProtocol;

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(PixelPicture, SendsOnlyTheTilesThatChanged) {
    // 120 x 48 cells of 10 x 20 pixels: three times 320 x 240 in cells 13 to
    // 108 of rows 6 to 41 (from 1), tiles of 8 x 3 cells (80 x 60 pixels).
    const auto layout = platform::lay_out_pixels({120, 48, 1200, 960});
    ASSERT_TRUE(layout.has_value());
    for (const PixelProtocol protocol : {PixelProtocol::sixel, PixelProtocol::kitty}) {
        SCOPED_TRACE(protocol == PixelProtocol::sixel ? "sixel" : "kitty");
        const bool sixel = protocol == PixelProtocol::sixel;
        const std::string image = sixel ? "\x1BP" : "\x1B_Ga=T";
        // 12 bands of 12 tiles: drawn whole, a sixel image for each band, one
        // kitty image.
        const int whole_picture = sixel ? 12 : 1;
        platform::PixelPicture picture(*layout, protocol);
        std::vector<std::uint8_t> screen(std::size_t{320} * 200, 0);

        // A cleared terminal shows its cells' black, which need not be the
        // picture's: all tiles are sent, black or not.
        EXPECT_EQ(count(picture.changes(screen, 320, true), image), whole_picture)
            << "a black screen on a cleared terminal";

        screen[10 * 320 + 10] = 15;
        const std::string one_star = picture.changes(screen, 320, false);
        EXPECT_EQ(count(one_star, image), 1);
        // Sixel: at the star's cell, column 4 of row 2 of the picture's.
        EXPECT_TRUE(one_star.starts_with((sixel ? "\x1B[7;16H" : "\x1B[6;13H") + image))
            << "not where the star is (sixel) or at the picture's corner (kitty)";
        EXPECT_EQ(picture.changes(screen, 320, false), "") << "nothing changed";

        // The star moves far: where it was is sent black, where it is with it
        // (in sixel an image of each: one box over both would cost more).
        screen[10 * 320 + 10] = 0;
        screen[150 * 320 + 200] = 15;
        const std::string moved = picture.changes(screen, 320, false);
        EXPECT_EQ(count(moved, image), sixel ? 2 : 1);
        if (sixel) {
            EXPECT_EQ(count(one_star, ";2;"), 2)
                << "colours defined beside black and the star's white";
            EXPECT_NE(one_star.find("#15;2;100;100;100"), std::string::npos) << one_star;
            EXPECT_EQ(count(moved, ";2;"), 3) << "black where it was, black and white where it is";
        }
        if (protocol == PixelProtocol::kitty) {
            EXPECT_EQ(count(one_star, "i=1,p=1,q=2,C=1,"), 1);
            EXPECT_EQ(count(moved, "i=1,p=1,q=2,C=1,"), 1) << "not the picture's number";
            EXPECT_TRUE(moved.starts_with("\x1B[6;13H" + image)) << "not at the picture's corner";
        }

        // Drawn anew on a cleared terminal: every tile again.
        EXPECT_EQ(count(picture.changes(screen, 320, true), image), whole_picture);
    }
}

// What a terminal paints of sixel images: for each pixel of the picture's
// cells (from their corner) the colour that was set there, the images' own
// heights, and their background modes.
struct SixelPainting {
    int width_px = 0;  // of the picture's cells
    int height_px = 0;
    std::set<std::string> colours;              // "r;g;b" in percent
    std::vector<const std::string*> colour_of;  // each pixel's, row by row; null: never set
    std::size_t painted = 0;                    // the pixels set
    int set_beyond_cells = 0;
    std::set<std::string> backgrounds;  // each image's P2
    int lowest_image_end_px = 0;        // the greatest y + height
    int set_beyond_image = 0;           // pixels set outside an image's own width and height

    // The colour of pixel (x, y), "" when none was set.
    [[nodiscard]] std::string at(int x, int y) const {
        const std::string* colour = colour_of[static_cast<std::size_t>(y) * width_px + x];
        return colour == nullptr ? "" : *colour;
    }
    void set(int x, int y, const std::string* colour) {
        if (x < 0 || y < 0 || x >= width_px || y >= height_px) {
            ++set_beyond_cells;
            return;
        }
        const std::string*& pixel = colour_of[static_cast<std::size_t>(y) * width_px + x];
        painted += pixel == nullptr ? 1 : 0;
        pixel = colour;
    }
    // The box of width_px x height_px at (left, top) as the background.
    void clear(int left, int top, int box_width_px, int box_height_px) {
        for (int y = std::max(top, 0); y < std::min(top + box_height_px, height_px); ++y) {
            for (int x = std::max(left, 0); x < std::min(left + box_width_px, width_px); ++x) {
                const std::string*& pixel = colour_of[static_cast<std::size_t>(y) * width_px + x];
                painted -= pixel == nullptr ? 0 : 1;
                pixel = nullptr;
            }
        }
    }
    // The pixels set outside the box from (left, top) to (right, bottom).
    [[nodiscard]] int set_outside(int left, int top, int right, int bottom) const {
        int outside = set_beyond_cells;
        for (int y = 0; y < height_px; ++y) {
            for (int x = 0; x < width_px; ++x) {
                const bool in_box = x >= left && x < right && y >= top && y < bottom;
                outside += !in_box && !at(x, y).empty() ? 1 : 0;
            }
        }
        return outside;
    }
};

int number_at(std::string_view text, std::size_t& at) {
    int n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        n = n * 10 + (text[at++] - '0');
    }
    return n;
}

// How a terminal shows a sixel image over earlier ones: xterm keeps what a
// pixel left unset showed; others (mlterm) give the new image the whole cells
// from its corner to its last set pixel's row and column, taking them from
// the images under it, so that its unset pixels there show the background
// (what its raster attributes declare does not count).
enum class SixelOver { keeps, replaces };

// Paints the images of `bytes` over what `painting` shows, as a terminal does.
void paint_sixel_over(std::string_view bytes, const platform::PixelLayout& layout,
                      SixelPainting& painting, SixelOver over = SixelOver::keeps) {
    if (painting.colour_of.empty()) {
        painting.width_px = layout.columns * layout.cell_width_px;
        painting.height_px = layout.rows * layout.cell_height_px;
        painting.colour_of.assign(static_cast<std::size_t>(painting.width_px) * painting.height_px,
                                  nullptr);
    }
    std::map<int, const std::string*> registers;
    for (std::size_t at = bytes.find("\x1B["); at != std::string_view::npos;
         at = bytes.find("\x1B[", at)) {
        at += 2;
        const int row = number_at(bytes, at) - 1;
        ++at;  // ';'
        const int column = number_at(bytes, at) - 1;
        if (bytes.substr(at, 3) != "H\x1BP") {
            continue;
        }
        at += 3;
        const std::size_t q = bytes.find('q', at);
        painting.backgrounds.insert(std::string(bytes.substr(at, q - at)));
        at = q + 1;
        const int left_px = (column - layout.left) * layout.cell_width_px;
        const int top_px = (row - layout.top) * layout.cell_height_px;
        registers.clear();
        struct SetPixel {
            int x = 0;
            int y = 0;
            const std::string* colour = nullptr;
        };
        std::vector<SetPixel> pixels;
        int width_px = 0;
        int height_px = 0;
        int x = 0;
        int band = 0;
        int colour = 0;
        while (at < bytes.size() && bytes[at] != '\x1B') {
            const char c = bytes[at];
            if (c == '"') {
                ++at;
                std::vector<int> numbers;
                for (int i = 0; i < 4; ++i) {
                    numbers.push_back(number_at(bytes, at));
                    at += i < 3 ? 1 : 0;
                }
                width_px = numbers[2];
                height_px = numbers[3];
                painting.lowest_image_end_px =
                    std::max(painting.lowest_image_end_px, top_px + height_px);
            } else if (c == '#') {
                ++at;
                colour = number_at(bytes, at);
                if (at < bytes.size() && bytes[at] == ';') {
                    const std::size_t end = bytes.find_first_not_of("0123456789;", at);
                    registers[colour] =
                        &*painting.colours.emplace(bytes.substr(at + 3, end - at - 3)).first;
                    at = end;
                }
            } else if (c == '$' || c == '-') {
                x = 0;
                band += c == '-' ? 1 : 0;
                ++at;
            } else {
                int repeat = 1;
                if (c == '!') {
                    ++at;
                    repeat = number_at(bytes, at);
                }
                const int bits = bytes[at++] - '?';
                for (int i = 0; i < repeat; ++i, ++x) {
                    for (int bit = 0; bit < 6; ++bit) {
                        if ((bits >> bit & 1) != 0) {
                            const int y = band * 6 + bit;
                            painting.set_beyond_image += x >= width_px || y >= height_px ? 1 : 0;
                            pixels.push_back({x, y, registers.at(colour)});
                        }
                    }
                }
            }
        }
        if (over == SixelOver::replaces && !pixels.empty()) {
            int right = 0;
            int bottom = 0;
            for (const SetPixel& pixel : pixels) {
                right = std::max(right, pixel.x + 1);
                bottom = std::max(bottom, pixel.y + 1);
            }
            const auto whole_cells = [](int px, int cell_px) {
                return (px + cell_px - 1) / cell_px * cell_px;
            };
            painting.clear(left_px, top_px, whole_cells(right, layout.cell_width_px),
                           whole_cells(bottom, layout.cell_height_px));
        }
        for (const SetPixel& pixel : pixels) {
            painting.set(left_px + pixel.x, top_px + pixel.y, pixel.colour);
        }
    }
}

SixelPainting paint_sixel(std::string_view bytes, const platform::PixelLayout& layout) {
    SixelPainting painting;
    paint_sixel_over(bytes, layout, painting);
    return painting;
}

// The box a terminal shows is the 4:3 picture: every pixel of it painted,
// none of the margin around it in its cells (that keeps the cells' own
// background, which need not be black), no image reaching below the
// picture's cells, and the screen's corners at the picture's corners.
const platform::TerminalSize sixel_sizes[] = {
    {80, 24, 480, 312},    // 6 x 13: 19 rows, the last image cut to 12 pixels
    {80, 24, 720, 408},    // 9 x 17: the last image 3 rows (51 pixels), cut to 48
    {100, 40, 900, 720},   // 9 x 18: a margin on each side
    {200, 75, 1200, 975},  // 6 x 13, three times the screen
    {120, 48, 1200, 960},  // 10 x 20: no margin at all
};

TEST(PixelPicture, SixelImagesPaintThePictureAndNothingAroundIt) {
    for (const platform::TerminalSize& size : sixel_sizes) {
        SCOPED_TRACE(std::to_string(size.width_px) + " x " + std::to_string(size.height_px));
        const auto layout = platform::lay_out_pixels(size);
        ASSERT_TRUE(layout.has_value());
        platform::PixelPicture picture(*layout, PixelProtocol::sixel);
        std::vector<std::uint8_t> screen(std::size_t{320} * 200, 0);
        screen.front() = 15;
        screen.back() = 15;
        const SixelPainting painted = paint_sixel(picture.changes(screen, 320, true), *layout);

        EXPECT_EQ(painted.backgrounds, std::set<std::string>{"0;1;0"})
            << "unset pixels must keep what is under them";
        const int left = layout->offset_x_px;
        const int top = layout->offset_y_px;
        const int right = left + layout->picture_width_px();
        const int bottom = top + layout->picture_height_px();
        EXPECT_EQ(painted.set_outside(left, top, right, bottom), 0)
            << "pixels painted around the picture";
        EXPECT_EQ(painted.painted, std::size_t(right - left) * (bottom - top))
            << "the picture is not painted whole";
        EXPECT_LE(painted.lowest_image_end_px, layout->rows * layout->cell_height_px);
        EXPECT_EQ(painted.at(left, top), "100;100;100");
        EXPECT_EQ(painted.at(right - 1, bottom - 1), "100;100;100");
        EXPECT_EQ(painted.at(left + 1 + layout->scale, top), "0;0;0");
    }
}

// Each refresh leaves the terminal showing the screen scaled: every pixel of
// the picture in the colour of the screen pixel it shows (the register that
// pixel's palette entry has always been shown in), at each scale and width,
// the last short band included, and nothing painted around the picture. The
// images are painted one over the other; after a refresh that drew only the
// changes, the rest is what earlier images left. Two changes far apart go as
// an image each, and the picture between them stays as it was.
TEST(PixelPicture, EveryRefreshLeavesTheTerminalShowingTheScaledScreen) {
    // Palette entries and the colour that shows each, red;green;blue in percent.
    const std::vector<std::pair<std::uint8_t, std::string>> shown_as = {
        {0, "0;0;0"},      {1, "0;0;43"},        {4, "50;0;0"},       {7, "75;75;75"},
        {8, "25;25;25"},   {9, "0;0;100"},       {15, "100;100;100"}, {53, "25;25;25"},
        {100, "43;43;0"},  {105, "0;0;100"},     {120, "0;100;0"},    {210, "100;0;0"},
        {244, "75;75;75"}, {255, "100;100;100"},
    };
    std::map<std::uint8_t, std::string> colour_of(shown_as.begin(), shown_as.end());
    for (const SixelOver over : {SixelOver::keeps, SixelOver::replaces}) {
        for (const platform::TerminalSize& size : sixel_sizes) {
            for (const int width_px : {320, 640}) {
                SCOPED_TRACE(
                    std::to_string(size.width_px) + " x " + std::to_string(size.height_px) +
                    ", screen " + std::to_string(width_px) + " wide" +
                    (over == SixelOver::replaces ? ", images replace those under them" : ""));
                const auto layout = platform::lay_out_pixels(size);
                ASSERT_TRUE(layout.has_value());
                platform::PixelPicture picture(*layout, PixelProtocol::sixel);
                std::vector<std::uint8_t> screen(static_cast<std::size_t>(width_px) * 200, 0);
                std::uint32_t seed = 7;
                const auto next = [&seed] {
                    seed = seed * 1664525U + 1013904223U;
                    return seed >> 8U;
                };
                for (std::uint8_t& pixel :
                     screen) {  // the first picture: every colour of the table
                    pixel = shown_as[next() % shown_as.size()].first;
                }
                SixelPainting terminal;
                for (int refresh = 0; refresh < 5; ++refresh) {
                    SCOPED_TRACE("refresh " + std::to_string(refresh));
                    const std::string bytes = picture.changes(screen, width_px, refresh == 0);
                    if (refresh == 4) {
                        EXPECT_EQ(count(bytes, "\x1BP"), 2) << "two corners in one image";
                    }
                    paint_sixel_over(bytes, *layout, terminal, over);
                    EXPECT_EQ(terminal.set_beyond_image, 0);
                    EXPECT_LE(terminal.lowest_image_end_px, layout->rows * layout->cell_height_px);
                    const int picture_width = layout->picture_width_px();
                    const int picture_height = layout->picture_height_px();
                    int wrong = 0;
                    for (int y = 0; y < picture_height; ++y) {
                        for (int x = 0; x < picture_width; ++x) {
                            const std::size_t at =
                                static_cast<std::size_t>(y * 200 / picture_height) * width_px +
                                x * width_px / picture_width;
                            const std::string* shown =
                                terminal
                                    .colour_of[static_cast<std::size_t>(layout->offset_y_px + y) *
                                                   terminal.width_px +
                                               layout->offset_x_px + x];
                            wrong += shown == nullptr || *shown != colour_of.at(screen[at]) ? 1 : 0;
                        }
                    }
                    EXPECT_EQ(wrong, 0) << "pixels of the picture not as the screen";
                    EXPECT_EQ(terminal.painted,
                              static_cast<std::size_t>(picture_width) * picture_height)
                        << "pixels painted around the picture";
                    EXPECT_EQ(terminal.set_beyond_cells, 0) << "pixels painted beyond its cells";
                    // Then stars: a few black and white pixels anywhere, a few
                    // changed back, once nothing at all, and last the screen's
                    // opposite corners alone.
                    if (refresh == 3) {
                        const int last_shown = (picture_width - 1) * width_px / picture_width;
                        for (const std::size_t at :
                             {std::size_t{0}, std::size_t{199} * width_px + last_shown}) {
                            screen[at] = screen[at] == 15 ? 0 : 15;
                        }
                    }
                    for (int star = 0; star < (refresh == 2 || refresh == 3 ? 0 : 40); ++star) {
                        screen[next() % screen.size()] = star % 2 == 0 ? 15 : 0;
                    }
                }
            }
        }
    }
}

// A kitty terminal as far as the picture uses it: the images it holds, each
// under its number (one sent again under a number takes the place of the
// former, placement and all), painted over the picture's cells where they
// were placed; the cells' own background where no image covers a pixel or
// its pixel is transparent.
class KittyTerminal {
  public:
    explicit KittyTerminal(const platform::PixelLayout& layout)
        : layout_(layout),
          width_px_(layout.columns * layout.cell_width_px),
          height_px_(layout.rows * layout.cell_height_px) {}

    void take(std::string_view bytes) {
        for (terminal_test::KittyImageRead& image : terminal_test::read_kitty_images(bytes)) {
            const int columns = terminal_test::key_number(image, "c");
            const int rows = terminal_test::key_number(image, "r");
            // Shown at the layout's own multiple: no scaling by the terminal.
            EXPECT_EQ(image.width_px, columns * layout_.cell_width_px) << "not its cells' width";
            EXPECT_EQ(image.height_px, rows * layout_.cell_height_px) << "not its cells' height";
            EXPECT_GE(image.column, layout_.left);
            EXPECT_GE(image.row, layout_.top);
            EXPECT_LE(image.column + columns, layout_.left + layout_.columns);
            EXPECT_LE(image.row + rows, layout_.top + layout_.rows);
            held_[terminal_test::key_number(image, "i")] = std::move(image);
        }
    }
    void clear() { held_.clear(); }
    [[nodiscard]] std::size_t images_held() const { return held_.size(); }

    // Each pixel of the picture's cells as 0xRRGGBBAA; -1 where the cells'
    // own background shows.
    [[nodiscard]] std::vector<std::int64_t> shown() const {
        std::vector<std::int64_t> pixels(static_cast<std::size_t>(width_px_) * height_px_, -1);
        for (const auto& [number, image] : held_) {
            const int left = (image.column - layout_.left) * layout_.cell_width_px;
            const int top = (image.row - layout_.top) * layout_.cell_height_px;
            for (int y = 0; y < image.height_px && top + y < height_px_; ++y) {
                for (int x = 0; x < image.width_px && left + x < width_px_; ++x) {
                    const std::uint8_t* p =
                        &image.rgba[(static_cast<std::size_t>(y) * image.width_px + x) * 4];
                    if (p[3] != 0) {
                        pixels[static_cast<std::size_t>(top + y) * width_px_ + left + x] =
                            std::int64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
                    }
                }
            }
        }
        return pixels;
    }

  private:
    platform::PixelLayout layout_;
    int width_px_;
    int height_px_;
    std::map<int, terminal_test::KittyImageRead> held_;
};

// The pixels of the picture's cells that a terminal shows other than the
// screen scaled into the picture, opaque, with the cells' background in the
// margin around it; the first few reported.
int wrong_kitty_pixels(const KittyTerminal& terminal, const platform::PixelLayout& layout,
                       const std::vector<std::uint8_t>& screen, int width_px) {
    const std::vector<std::int64_t> shown = terminal.shown();
    const int width = layout.columns * layout.cell_width_px;
    const int height = layout.rows * layout.cell_height_px;
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int px = x - layout.offset_x_px;
            const int py = y - layout.offset_y_px;
            std::int64_t want = -1;  // the cells' own background
            if (px >= 0 && px < layout.picture_width_px() && py >= 0 &&
                py < layout.picture_height_px()) {
                const int source_x = px * width_px / layout.picture_width_px();
                const int source_y = py * 200 / layout.picture_height_px();
                const std::size_t source = static_cast<std::size_t>(source_y) * width_px + source_x;
                const std::uint32_t argb = pc::palette_argb()[screen[source]];
                want = std::int64_t{argb & 0xFFFFFFU} << 8 | 0xFF;
            }
            const std::int64_t got = shown[static_cast<std::size_t>(y) * width + x];
            if (got != want && ++wrong <= 5) {
                ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << got
                              << " instead of " << want;
            }
        }
    }
    return wrong;
}

const platform::TerminalSize kitty_sizes[] = {
    {120, 48, 1200, 960},  // 10 x 20: no margin at all
    {100, 40, 900, 720},   // 9 x 18: a margin on each side
    {80, 24, 480, 312},    // 6 x 13
    {80, 24, 720, 408},    // 9 x 17
};

// What a terminal shows of kitty images, read back (base64, PNG): the 4:3
// picture with each screen pixel scaled to its box and the margin around it
// in its cells transparent, from one image of the picture's cells. A picture
// of a few colours goes with a palette of those and the margin's; one of all
// 256 beside a margin, which no palette holds, in RGBA.
TEST(PixelPicture, KittyImagesShowThePictureAndATransparentMargin) {
    std::vector<std::uint8_t> all_colours(std::size_t{320} * 200, 0);
    for (std::size_t i = 0; i < all_colours.size(); ++i) {
        all_colours[i] = static_cast<std::uint8_t>((i * 7 + i / 320 * 3) % 256);
    }
    std::vector<std::uint8_t> stars(std::size_t{320} * 200, 0);
    for (std::size_t i = 0; i < stars.size(); i += 997) {
        stars[i] = i % 3 == 0 ? 15 : 7;
    }
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& screen;
        int colours;
    };
    for (const Case& c : {Case{"all colours", all_colours, 256}, Case{"stars", stars, 3}}) {
        for (const platform::TerminalSize& size : kitty_sizes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size.width_px) + " x " +
                         std::to_string(size.height_px));
            const auto layout = platform::lay_out_pixels(size);
            ASSERT_TRUE(layout.has_value());
            platform::PixelPicture picture(*layout, PixelProtocol::kitty);
            const std::string bytes = picture.changes(c.screen, 320, true);
            const std::vector<terminal_test::KittyImageRead> images =
                terminal_test::read_kitty_images(bytes);
            ASSERT_EQ(images.size(), 1U);
            const bool margin = layout->offset_x_px > 0 || layout->offset_y_px > 0;
            const int palette = c.colours + (margin ? 1 : 0);
            EXPECT_EQ(images.front().palette_entries, palette > 256 ? 0 : palette);
            KittyTerminal terminal(*layout);
            terminal.take(bytes);
            EXPECT_EQ(wrong_kitty_pixels(terminal, *layout, c.screen, 320), 0);
        }
    }
}

// Refresh after refresh the terminal holds the one image of the picture and
// shows the screen scaled, at each size and width: stars that move, a refresh
// that changes nothing (and sends nothing), and a terminal given back in the
// middle of a refresh, which drops what was sent and its images, and then
// gets the picture whole after its clear, though nothing changed since.
TEST(PixelPicture, EveryKittyRefreshLeavesTheTerminalShowingTheScaledScreen) {
    for (const platform::TerminalSize& size : kitty_sizes) {
        for (const int width_px : {320, 640}) {
            SCOPED_TRACE(std::to_string(size.width_px) + " x " + std::to_string(size.height_px) +
                         ", screen " + std::to_string(width_px) + " wide");
            const auto layout = platform::lay_out_pixels(size);
            ASSERT_TRUE(layout.has_value());
            platform::PixelPicture picture(*layout, PixelProtocol::kitty);
            KittyTerminal terminal(*layout);
            std::vector<std::uint8_t> screen(static_cast<std::size_t>(width_px) * 200, 0);
            std::uint32_t seed = 7;
            const auto next = [&seed] {
                seed = seed * 1664525U + 1013904223U;
                return seed >> 8U;
            };
            bool cleared = true;
            for (int refresh = 0; refresh < 8; ++refresh) {
                SCOPED_TRACE("refresh " + std::to_string(refresh));
                if (refresh == 4) {
                    int images = 0;
                    picture.send_changes(screen, width_px, cleared, [&](std::string_view) {
                        ++images;
                        return false;
                    });
                    EXPECT_EQ(images, 1);
                    terminal.clear();  // given back: the images deleted, the screen cleared
                    cleared = true;
                } else {
                    const std::string bytes = picture.changes(screen, width_px, cleared);
                    EXPECT_EQ(bytes.empty(), refresh == 2) << "sent with nothing changed";
                    terminal.take(bytes);
                    cleared = false;
                    EXPECT_EQ(terminal.images_held(), 1U);
                    EXPECT_EQ(wrong_kitty_pixels(terminal, *layout, screen, width_px), 0);
                }
                // Then stars: a few pixels of a few colours anywhere, and
                // twice nothing at all.
                for (int star = 0; star < (refresh == 1 || refresh == 4 ? 0 : 40); ++star) {
                    screen[next() % screen.size()] = static_cast<std::uint8_t>(star % 4 * 5);
                }
            }
        }
    }
}

}  // namespace
