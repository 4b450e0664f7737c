// The screenshot: read back with libpng, its pixels are the screen's in the
// palette's colours; names are taken in order and nothing is overwritten.
#include "platform/window/screenshot.hpp"

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "common/pc/palette.hpp"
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
std::vector<std::uint8_t> expected_rgb(const pc::ScreenMemory& screen) {
    std::vector<std::uint8_t> indices;
    screen.draw_picture(indices);
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : indices) {
        const std::uint32_t argb = pc::palette_argb()[index];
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
        pc::ScreenMemory screen;
        ASSERT_TRUE(screen.set_mode(c.mode));
        screen.write_pixel(0, 0, 15);
        screen.write_pixel(319, 199, 15);
        screen.write_pixel(160, 100, 40);
        screen.place_cursor(10, 10);
        screen.write_line("VOKATRUL!");

        const auto result =
            platform::write_screenshot(pc::WholeFrame(screen).frame(), directory.path());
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
    pc::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));
    screen.write_pixel(5, 7, 15);
    (void)platform::write_screenshot(pc::WholeFrame(screen).frame(), directory.path());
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
    pc::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));

    const auto third = platform::write_screenshot(pc::WholeFrame(screen).frame(), directory.path());
    ASSERT_TRUE(std::holds_alternative<platform::ScreenshotWritten>(third));
    EXPECT_EQ(std::get<platform::ScreenshotWritten>(third).name, "stars-0003.png");
    const auto fourth =
        platform::write_screenshot(pc::WholeFrame(screen).frame(), directory.path());
    EXPECT_EQ(std::get<platform::ScreenshotWritten>(fourth).name, "stars-0004.png");

    std::ifstream kept(directory / "stars-0001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-target"));
}

// What write_screenshot gave in a child process under a file-size limit of
// `limit_bytes`, with SIGXFSZ ignored as stars ignores it: the reason of its
// failure (or "written"), and what the child wrote on standard error.
struct LimitedWrite {
    std::string reason;
    std::string errors;
};

LimitedWrite write_under_file_size_limit(const std::string& directory, rlim_t limit_bytes) {
    int reason_pipe[2] = {-1, -1};
    int error_pipe[2] = {-1, -1};
    if (pipe(reason_pipe) != 0 || pipe(error_pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(error_pipe[1], STDERR_FILENO);
        (void)std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limit_bytes, limit_bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Colours at random: a file of some 100 kB, beyond any buffer of the writer.
        pc::ScreenMemory screen;
        (void)screen.set_mode(common::VideoMode::graphics_320x200);
        std::minstd_rand colours(7);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                screen.write_pixel(x, y, static_cast<std::uint8_t>(colours()));
            }
        }
        const auto result = platform::write_screenshot(pc::WholeFrame(screen).frame(), directory);
        const auto* failed = std::get_if<platform::ScreenshotFailed>(&result);
        const std::string reason = failed != nullptr ? failed->reason : "written";
        (void)!write(reason_pipe[1], reason.data(), reason.size());
        _exit(0);
    }
    close(reason_pipe[1]);
    close(error_pipe[1]);
    const auto read_all = [](int fd) {
        std::string text;
        char buffer[512];
        for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
        return text;
    };
    LimitedWrite outcome{read_all(reason_pipe[0]), read_all(error_pipe[0])};
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    return outcome;
}

// Beyond the limit the write fails, the part written is removed and the reason
// is the host's; the encoder says nothing of its own on standard error.
TEST(Screenshot, BeyondTheFileSizeLimitLeavesNoPartAndSaysWhy) {
    const struct {
        const char* name;
        rlim_t limit_bytes;
    } cases[] = {
        {"not even the signature", 0},
        {"the first bytes", 300},
        {"a part of the picture", 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDirectory directory("screenshot");
        const LimitedWrite outcome = write_under_file_size_limit(directory.path(), c.limit_bytes);
        EXPECT_EQ(outcome.reason, "stars-0001.png: File too large");
        EXPECT_EQ(outcome.errors, "");
        EXPECT_FALSE(std::filesystem::exists(directory / "stars-0001.png")) << "a part left";
    }
    // Under a limit the whole file fits, it is written as ever.
    test_support::TempDirectory directory("screenshot");
    EXPECT_EQ(write_under_file_size_limit(directory.path(), 1 << 20).reason, "written");
    EXPECT_EQ(read_png(directory / "stars-0001.png").width_px, 320);
}

TEST(Screenshot, AFailureIsOneLineAndLeavesNoFile) {
    pc::ScreenMemory screen;
    ASSERT_TRUE(screen.set_mode(common::VideoMode::graphics_320x200));
    const auto missing =
        platform::write_screenshot(pc::WholeFrame(screen).frame(), "/nonexistent-directory");
    ASSERT_TRUE(std::holds_alternative<platform::ScreenshotFailed>(missing));
    EXPECT_EQ(std::get<platform::ScreenshotFailed>(missing).reason,
              "stars-0001.png: No such file or directory");
}

}  // namespace
