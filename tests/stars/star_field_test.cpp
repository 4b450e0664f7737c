// The frame of the star field over the memory display, with fixed random values.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/pc/glyphs.hpp"
#include "common/pc/memory_display.hpp"
#include "listed_random_source.hpp"
#include "stars/star_field.hpp"

namespace {

using common::Integer;
using stars::FrameEnd;
using stars_test::ListedRandomSource;
using stars_test::values_for;

class Frame : public ::testing::Test {
  protected:
    Frame() { display.set_video_mode(common::VideoMode::graphics_320x200); }

    // Star `i` at (x, y) with step (dx, dy).
    void place(std::size_t i, Integer x, Integer y, Integer dx, Integer dy) {
        stars::StarTable& table = field.table();
        table.x[i] = x;
        table.y[i] = y;
        table.dx[i] = dx;
        table.dy[i] = dy;
    }
    int pixel(int x, int y) { return display.screen().read_pixel(x, y); }
    std::pair<Integer, Integer> position(std::size_t i) const {
        return {field.table().x[i], field.table().y[i]};
    }
    // Lit pixels outside the caption's cells.
    std::set<std::pair<int, int>> lit_stars() {
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool in_caption = y >= 72 && y < 80 && x >= 72 && x < 144;
                if (!in_caption && pixel(x, y) != 0) {
                    lit.insert({x, y});
                }
            }
        }
        return lit;
    }

    pc::MemoryDisplay display;
    pc::MemoryKeyboard keyboard;
    ListedRandomSource random;
    stars::StarField<pc::MemoryDisplay> field{display, keyboard, random};
};

TEST_F(Frame, KeepsAStarOnTheBoundsAndRespawnsItOneBeyond) {
    struct Case {
        const char* name;
        Integer x, y, dx, dy;
        std::pair<Integer, Integer> drawn_at;
    };
    // A respawn here draws dx = +2, dy = -1.
    const Case cases[] = {
        {"x 5 kept", 6, 50, -1, 0, {5, 50}},
        {"x 4 respawned, then moved vertically with its new dy", 5, 50, -1, 0, {160, 99}},
        {"x 315 kept", 314, 50, 1, 0, {315, 50}},
        {"x 316 respawned", 311, 50, 5, 0, {160, 99}},
        {"y 5 kept", 50, 6, 0, -1, {50, 5}},
        {"y 4 respawned, drawn at the centre", 50, 6, 0, -2, {160, 100}},
        {"y 195 kept", 50, 194, 0, 1, {50, 195}},
        {"y 196 respawned", 50, 191, 0, 5, {160, 100}},
    };
    for (const Case& c : cases) {
        display.set_video_mode(common::VideoMode::graphics_320x200);
        random.add(values_for(2, -1));
        const std::size_t taken_before = random.taken();
        place(1, c.x, c.y, c.dx, c.dy);
        field.set_active_count(1);
        EXPECT_EQ(field.run_frame(), FrameEnd::next_frame) << c.name;
        EXPECT_EQ(position(1), c.drawn_at) << c.name;
        EXPECT_EQ(pixel(c.drawn_at.first, c.drawn_at.second), 15) << c.name;
        // The values that a kept star leaves unused serve the next case.
        const bool respawned = c.drawn_at.first == 160;
        EXPECT_EQ(random.taken() - taken_before, respawned ? 4U : 0U) << c.name;
    }
}

TEST_F(Frame, FirstFrameMovesStarOneAndRespawnsTheZeroStars) {
    random.add(values_for(3, -2));  // the start-up fill: star 1
    for (int i = 2; i <= 50; ++i) {
        random.add(values_for(1 + i % 5, i % 2 == 0 ? -(1 + i % 4) : 1 + i % 3));
    }
    field.start();
    EXPECT_EQ(field.active_count(), 50);
    EXPECT_EQ(position(1), std::make_pair(Integer{160}, Integer{100}));
    EXPECT_EQ(position(2), std::make_pair(Integer{0}, Integer{0}));
    EXPECT_EQ(random.taken(), 4U);

    EXPECT_EQ(field.run_frame(), FrameEnd::next_frame);
    EXPECT_EQ(random.taken(), 200U);
    std::set<std::pair<int, int>> expected{{163, 98}};
    EXPECT_EQ(position(1), std::make_pair(Integer{163}, Integer{98}));
    for (std::size_t i = 2; i <= 50; ++i) {
        const stars::StarTable& table = field.table();
        EXPECT_EQ(table.x[i], 160) << "star " << i;
        EXPECT_EQ(table.y[i], 100 + table.dy[i]) << "star " << i;
        expected.insert({160, 100 + table.dy[i]});
    }
    // 49 stars share a few pixels of column 160: one lit pixel each.
    EXPECT_EQ(lit_stars(), expected);
    EXPECT_EQ(field.table().x[51], 0);
}

TEST_F(Frame, LightsOnlyBlackPixelsAndDarkensOnlyWhiteOnes) {
    display.write_pixel(100, 50, 7);   // under the star: not white, so not erased
    display.write_pixel(101, 50, 15);  // where it lands: lit already, left alone
    display.write_pixel(103, 50, 9);   // where it lands next: not black, not drawn
    place(1, 100, 50, 1, 0);
    field.set_active_count(1);

    field.run_frame();
    EXPECT_EQ(pixel(100, 50), 7);
    EXPECT_EQ(pixel(101, 50), 15);
    // The erase darkens the light that belonged to something else.
    field.run_frame();
    EXPECT_EQ(pixel(101, 50), 0);
    EXPECT_EQ(pixel(102, 50), 15);
    field.run_frame();
    EXPECT_EQ(pixel(102, 50), 0);
    EXPECT_EQ(pixel(103, 50), 9);
}

TEST_F(Frame, CaptionWrittenLastCoversStarsThatLandOnIt) {
    // A white pixel of the "V" and a dark one beside it.
    const pc::Glyph& v = pc::glyph('V');
    ASSERT_NE(v[0] & 0x40U, 0U);
    ASSERT_EQ(v[0] & 0x80U, 0U);
    field.run_frame();  // no star: the caption only
    ASSERT_EQ(pixel(73, 72), 15);
    ASSERT_EQ(pixel(72, 72), 0);

    // Star 1 erases the glyph pixel and moves on; star 2 lands on a dark pixel.
    place(1, 73, 72, 0, 3);
    place(2, 72, 69, 0, 3);
    field.set_active_count(2);
    field.run_frame();
    EXPECT_EQ(position(1), std::make_pair(Integer{73}, Integer{75}));
    EXPECT_EQ(position(2), std::make_pair(Integer{72}, Integer{72}));
    EXPECT_EQ(pixel(73, 72), 15) << "the caption restores what an erase blanked";
    EXPECT_EQ(pixel(72, 72), 0) << "the caption's cell is painted whole";
    EXPECT_EQ(display.screen().cursor_row(), 11);
    EXPECT_EQ(display.screen().cursor_column(), 1);
}

TEST_F(Frame, KeysComparedAsExactBytes) {
    struct Case {
        const char* name;
        std::string key;
        FrameEnd end;
        Integer count_after;
    };
    const Case cases[] = {
        {"q quits", "q", FrameEnd::quit, 50},
        {"Q is another key", "Q", FrameEnd::next_frame, 50},
        {"p", "p", FrameEnd::next_frame, 50},
        {"+ lowers by 2", "+", FrameEnd::next_frame, 48},
        {"- raises by 2", "-", FrameEnd::next_frame, 52},
        {"no key", "", FrameEnd::next_frame, 50},
        {"cursor up, two characters", pc::extended_key(pc::ScanCode::up), FrameEnd::next_frame, 50},
        {"F1, two characters", pc::extended_key(pc::ScanCode::f1), FrameEnd::next_frame, 50},
        {"Ctrl-C is the character 3", "\x03", FrameEnd::next_frame, 50},
    };
    for (const Case& c : cases) {
        field.set_active_count(50);
        for (std::size_t i = 1; i <= 50; ++i) {
            place(i, 100, 100, 1, 1);  // no respawns in this frame
        }
        keyboard.type(c.key);
        EXPECT_EQ(field.run_frame(), c.end) << c.name;
        EXPECT_EQ(field.active_count(), c.count_after) << c.name;
    }
}

TEST(FrameEnd, QuitAndEndOfInputEndTheFrameWithoutCaption) {
    struct Case {
        const char* name;
        bool input_ends;  // otherwise "q" is typed
        FrameEnd end;
    };
    const Case cases[] = {
        {"q", false, FrameEnd::quit},
        {"end of input", true, FrameEnd::input_ended},
    };
    for (const Case& c : cases) {
        pc::MemoryDisplay display;
        display.set_video_mode(common::VideoMode::graphics_320x200);
        pc::MemoryKeyboard keyboard;
        ListedRandomSource random;
        stars::StarField<pc::MemoryDisplay> field(display, keyboard, random);
        if (c.input_ends) {
            keyboard.end_input();
        } else {
            keyboard.type("q");
        }
        EXPECT_EQ(field.run_frame(), c.end) << c.name;
        EXPECT_EQ(display.screen().read_pixel(73, 72), 0) << c.name << ": no caption";
    }
}

TEST_F(Frame, TwentyFivePlusesStopTheStarsAndMinusResumesThem) {
    for (int i = 1; i <= 100; ++i) {
        random.add(values_for(1 + i % 4, -(1 + i % 3)));
    }
    field.start();
    for (int press = 0; press < 25; ++press) {
        keyboard.type("+");
        field.run_frame();
    }
    EXPECT_EQ(field.active_count(), 0);
    const stars::StarTable stopped = field.table();
    const auto lit = lit_stars();
    const std::size_t taken = random.taken();

    // A frame with no star: nothing erased, moved or drawn; the caption still
    // written (blank it first to see it come back).
    for (int x = 72; x < 144; ++x) {
        display.write_pixel(x, 72, 0);
    }
    field.run_frame();
    EXPECT_EQ(field.table().x, stopped.x);
    EXPECT_EQ(field.table().y, stopped.y);
    EXPECT_EQ(lit_stars(), lit);
    EXPECT_EQ(random.taken(), taken);
    EXPECT_EQ(pixel(73, 72), 15);

    // "-" counts for the next frame only, then stars 1 and 2 go on from where
    // they stopped.
    keyboard.type("-");
    field.run_frame();
    EXPECT_EQ(field.table().x, stopped.x);
    field.run_frame();
    EXPECT_EQ(field.table().x[1], stopped.x[1] + stopped.dx[1]);
    EXPECT_EQ(field.table().x[2], stopped.x[2] + stopped.dx[2]);
    EXPECT_EQ(field.table().x[3], stopped.x[3]);
}

TEST_F(Frame, OneMinusBringsInTwoZeroStars) {
    for (int i = 1; i <= 52; ++i) {
        random.add(values_for(2, 3));
    }
    field.start();
    keyboard.type("-");
    field.run_frame();
    EXPECT_EQ(field.active_count(), 52);
    EXPECT_EQ(field.table().x[51], 0);
    EXPECT_EQ(random.taken(), 200U);

    field.run_frame();
    EXPECT_EQ(random.taken(), 208U);
    EXPECT_EQ(position(51), std::make_pair(Integer{160}, Integer{103}));
    EXPECT_EQ(position(52), std::make_pair(Integer{160}, Integer{103}));
}

TEST_F(Frame, CountAboveTheTableProcessesOnlyItsHundredStars) {
    for (int i = 1; i <= 100; ++i) {
        random.add(values_for(1, 1));
    }
    field.start();
    field.set_active_count(120);
    field.run_frame();
    EXPECT_EQ(random.taken(), 400U) << "stars 2 to 100 respawned, and no more";
    EXPECT_EQ(field.active_count(), 120);

    // The count keeps its 16-bit arithmetic, so "+" undoes "-" even at the wrap.
    field.set_active_count(32766);
    keyboard.type("-");
    field.run_frame();
    EXPECT_EQ(field.active_count(), -32768);
    keyboard.type("+");
    field.run_frame();
    EXPECT_EQ(field.active_count(), 32766);
}

TEST_F(Frame, SeveralKeysAreTakenOnePerFrameInOrder) {
    keyboard.type("-");
    keyboard.type("-");
    keyboard.type("+");
    field.set_active_count(0);
    field.run_frame();
    EXPECT_EQ(field.active_count(), 2);
    random.add(values_for(1, 1));
    random.add(values_for(1, 1));
    field.run_frame();
    EXPECT_EQ(field.active_count(), 4);
    random.add(values_for(1, 1));
    random.add(values_for(1, 1));
    field.run_frame();
    EXPECT_EQ(field.active_count(), 2);
    EXPECT_EQ(keyboard.polls(), 3);
}

}  // namespace
