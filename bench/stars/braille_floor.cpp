// The floor of the text cells in the terminal benchmark: the plainest program
// that shows a moving 320 x 200 picture in braille. Sixty times a second it
// moves 50 stars in its picture, pools the whole picture into the dots of the
// same cells as `stars` takes in a terminal of that size (2 x 4 dots a cell,
// a dot lit when any pixel under it is), and writes every cell of the frame.
// It keeps nothing between frames and compares nothing; it runs until it is
// ended by a signal.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/dot_pooling.hpp"
#include "platform/terminal/layout.hpp"

namespace {

constexpr int width_px = 320;
constexpr int height_px = 200;
constexpr int star_count = 50;
constexpr long frame_ns = 16'666'667;

struct Star {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
};

struct Random {
    std::uint32_t state = 1;
    int below(int n) {
        state = state * 1664525U + 1013904223U;
        return static_cast<int>((state >> 8U) % static_cast<std::uint32_t>(n));
    }
};

Star new_star(Random& random) {
    Star star{random.below(width_px), random.below(height_px), random.below(5) - 2,
              random.below(5) - 2};
    if (star.dx == 0 && star.dy == 0) {
        star.dx = 1;
    }
    return star;
}

void append_braille(std::string& out, unsigned bits) {
    if (bits == 0) {
        out.push_back(' ');
        return;
    }
    const unsigned c = 0x2800U + bits;
    out.push_back(static_cast<char>(0xE0U | (c >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((c >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
}

}  // namespace

int main() {
    winsize size{};
    (void)ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    const platform::CellLayout layout = platform::lay_out_cells({size.ws_col, size.ws_row});
    const int dots_wide = layout.dots_wide();
    const int dots_high = layout.dots_high();
    std::vector<platform::PixelSpan> columns(static_cast<std::size_t>(dots_wide));
    for (int x = 0; x < dots_wide; ++x) {
        columns[static_cast<std::size_t>(x)] = platform::pixels_of_dot(x, dots_wide, width_px);
    }
    std::vector<platform::PixelSpan> rows(static_cast<std::size_t>(dots_high));
    for (int y = 0; y < dots_high; ++y) {
        rows[static_cast<std::size_t>(y)] = platform::pixels_of_dot(y, dots_high, height_px);
    }
    // Unicode's braille bit of each dot of a cell, by column and row.
    constexpr std::array<std::array<unsigned, 4>, 2> braille_bit{
        {{0x01U, 0x02U, 0x04U, 0x40U}, {0x08U, 0x10U, 0x20U, 0x80U}}};

    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width_px) * height_px, 0);
    Random random;
    std::vector<Star> stars(star_count);
    for (Star& star : stars) {
        star = new_star(random);
    }
    std::string frame;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        for (Star& star : stars) {
            picture[static_cast<std::size_t>(star.y) * width_px + star.x] = 0;
            star.x += star.dx;
            star.y += star.dy;
            if (star.x < 0 || star.x >= width_px || star.y < 0 || star.y >= height_px) {
                star = new_star(random);
            }
            picture[static_cast<std::size_t>(star.y) * width_px + star.x] = 15;
        }
        frame.clear();
        for (int row = 0; row < layout.rows; ++row) {
            frame += "\x1B[" + std::to_string(layout.top + row + 1) + ";" +
                     std::to_string(layout.left + 1) + "H";
            for (int column = 0; column < layout.columns; ++column) {
                unsigned bits = 0;
                for (int dx = 0; dx < 2; ++dx) {
                    const platform::PixelSpan& xs = columns[static_cast<std::size_t>(column) * 2 +
                                                            static_cast<std::size_t>(dx)];
                    for (int dy = 0; dy < 4; ++dy) {
                        const platform::PixelSpan& ys =
                            rows[static_cast<std::size_t>(row) * 4 + static_cast<std::size_t>(dy)];
                        bool lit = false;
                        for (int y = ys.begin; y < ys.end && !lit; ++y) {
                            const std::uint8_t* line =
                                &picture[static_cast<std::size_t>(y) * width_px];
                            lit = std::any_of(line + xs.begin, line + xs.end,
                                              [](std::uint8_t v) { return v != 0; });
                        }
                        bits |= lit ? braille_bit[static_cast<std::size_t>(dx)]
                                                 [static_cast<std::size_t>(dy)]
                                    : 0U;
                    }
                }
                append_braille(frame, bits);
            }
        }
        for (std::size_t done = 0; done < frame.size();) {
            const ssize_t wrote = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
            if (wrote <= 0) {
                return 0;
            }
            done += static_cast<std::size_t>(wrote);
        }
        next.tv_nsec += frame_ns;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}
