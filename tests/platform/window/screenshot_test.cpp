// The screenshot: read back with libpng, its pixels are the screen's in the
// palette's colours; names are taken in order and nothing is overwritten.
#include "platform/window/screenshot.hpp"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/screen/palette.hpp"
#include "temp_directory.hpp"

namespace {

struct Picture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;
};

Picture read_png(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width_px = static_cast<int>(image.width);
    picture.height_px = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    return picture;
}

// The colour of each picture pixel, as the palette gives it.
std::vector<std::uint8_t> expected_rgb(const platform::ScreenMemory& screen) {
    std::vector<std::uint8_t> indices;
    screen.draw_picture(indices);
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
        const std::uint32_t argb = platform::argb_of(platform::default_palette()[index]);
        rgb.insert(rgb.end(),
                   {static_cast<std::uint8_t>(argb >> 16U), static_cast<std::uint8_t>(argb >> 8U),
                    static_cast<std::uint8_t>(argb)});
    }
    return rgb;
}

TEST(Screenshot, IsThePictureOfEachModeExactly) {
    const struct {
        const char* name;
        common::VideoMode mode;
        int width_px;
    } cases[] = {
        {"320 x 200, 256 colours", common::VideoMode::graphics_320x200, 320},
        {"640 x 200, two colours", common::VideoMode::graphics_640x200, 640},
        {"40-column text", common::VideoMode::text_40x25, 320},
        {"80-column text", common::VideoMode::text_80x25, 640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDirectory directory("screenshot");
        platform::ScreenMemory screen;
        ASSERT_TRUE(screen.set_mode(c.mode));
        screen.write_pixel(0, 0, 15);
        screen.write_pixel(319, 199, 15);
        screen.write_pixel(160, 100, 40);
        screen.place_cursor(10, 10);
        screen.write_line("VOKATRUL!");

        const auto result = platform::write_screenshot(screen, directory.path());
        ASSERT_TRUE(std::holds_alternative<platform::ScreenshotWritten>(result));
        EXPECT_EQ(std::get<platform::ScreenshotWritten>(result).name, "stars-0001.png");
        const Picture picture = read_png(directory / "stars-0001.png");
        EXPECT_EQ(picture.width_px, c.width_px);
        EXPECT_EQ(picture.height_px, 200);
        EXPECT_TRUE(picture.rgb == expected_rgb(screen)) << "pixels differ";
    }
}

TEST(Screenshot, StarFieldColoursAreBlackAndFullWhite) {
    test_support::TempDirectory directory("screenshot");
    platform::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));
    screen.write_pixel(5, 7, 15);
    (void)platform::write_screenshot(screen, directory.path());
    const Picture picture = read_png(directory / "stars-0001.png");
    ASSERT_EQ(picture.rgb.size(), std::size_t{320} * 200 * 3);
    const std::size_t lit = (std::size_t{7} * 320 + 5) * 3;
    EXPECT_EQ(picture.rgb[lit], 255);
    EXPECT_EQ(picture.rgb[lit + 1], 255);
    EXPECT_EQ(picture.rgb[lit + 2], 255);
    EXPECT_EQ(picture.rgb[0] + picture.rgb[1] + picture.rgb[2], 0);
}

TEST(Screenshot, TakesTheFirstFreeNameAndOverwritesNothing) {
    test_support::TempDirectory directory("screenshot");
    std::ofstream(directory / "stars-0001.png") << "the user's own";
    std::filesystem::create_symlink("/nonexistent-target", directory / "stars-0002.png");
    platform::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));

    const auto third = platform::write_screenshot(screen, directory.path());
    ASSERT_TRUE(std::holds_alternative<platform::ScreenshotWritten>(third));
    EXPECT_EQ(std::get<platform::ScreenshotWritten>(third).name, "stars-0003.png");
    const auto fourth = platform::write_screenshot(screen, directory.path());
    EXPECT_EQ(std::get<platform::ScreenshotWritten>(fourth).name, "stars-0004.png");

    std::ifstream kept(directory / "stars-0001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-target"));
}

TEST(Screenshot, AFailureIsOneLineAndLeavesNoFile) {
    platform::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));
    const auto missing = platform::write_screenshot(screen, "/nonexistent-directory");
    ASSERT_TRUE(std::holds_alternative<platform::ScreenshotFailed>(missing));
    EXPECT_EQ(std::get<platform::ScreenshotFailed>(missing).reason,
              "stars-0001.png: No such file or directory");
}

}  // namespace
