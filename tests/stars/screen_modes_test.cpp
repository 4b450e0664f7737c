// The star field's switch to the text mode: the text layout in force decides
// between the 40- and the 80-column mode.
#include "stars/screen_modes.hpp"

#include <gtest/gtest.h>

#include "common/fatal_report.hpp"
#include "common/pc/memory_display.hpp"
#include "common/runtime.hpp"
#include "fake_runtime_services.hpp"

namespace {

using common::VideoMode;

TEST(ScreenModeSwitches, TextModeKeepsTheColumnsOfTheLayoutInForce) {
    struct Case {
        VideoMode from;
        common::DisplayMode text_mode;
    };
    const Case cases[] = {
        {VideoMode::graphics_320x200, common::text_mode_40x25},
        {VideoMode::text_40x25, common::text_mode_40x25},
        {VideoMode::graphics_640x200, common::text_mode_80x25},
        {VideoMode::text_80x25, common::text_mode_80x25},
    };
    for (const Case& c : cases) {
        test_support::Journal journal;
        test_support::FakeConsole console{journal};
        test_support::FakeProcess process{journal};
        pc::MemoryDisplay display;
        common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
        runtime.start_up();
        ASSERT_TRUE(display.set_video_mode(c.from));
        stars::switch_to_text_mode(display, runtime);
        EXPECT_EQ(display.current_mode(), c.text_mode) << "from " << static_cast<int>(c.from);
        EXPECT_EQ(console.output, "");
    }
}

}  // namespace
