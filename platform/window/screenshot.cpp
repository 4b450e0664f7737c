#include "platform/window/screenshot.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "common/pc/palette.hpp"
#include "platform/png/png_encoder.hpp"
#include "platform/runtime/posix_io.hpp"

namespace platform {

namespace {

constexpr int last_number = 9999;

std::string name_of(int number) {
    std::string digits = std::to_string(number);
    digits.insert(0, 4 - std::min<std::size_t>(4, digits.size()), '0');
    return "stars-" + digits + ".png";
}

// The picture as rows of 8-bit red, green and blue.
std::vector<std::uint8_t> rgb_picture(std::span<const std::uint8_t> indices) {
    const auto& colours = pc::palette_colours();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(indices.size() * 3);
    for (const std::uint8_t index : indices) {
        const pc::Colour colour = colours[index];
        rgb.push_back(colour.red);
        rgb.push_back(colour.green);
        rgb.push_back(colour.blue);
    }
    return rgb;
}

}  // namespace

ScreenshotResult write_screenshot(const pc::ScreenFrame& frame, const std::string& directory) {
    const std::size_t pixels =
        static_cast<std::size_t>(frame.width_px) * pc::ScreenMemory::height_px;
    std::string why_not;
    const std::optional<std::string> bytes =
        pixels == 0 || frame.indices.size() != pixels
            ? std::nullopt
            : png_file_bytes(rgb_picture(frame.indices), frame.width_px,
                             pc::ScreenMemory::height_px, PngPixels::rgb, why_not);
    if (!bytes) {
        // Where libpng could not be opened, the loader's words name it.
        return ScreenshotFailed{"the picture was not encoded" +
                                (why_not.empty() ? std::string() : ": " + why_not)};
    }
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    for (int number = 1; number <= last_number; ++number) {
        const std::string name = name_of(number);
        const std::string path = prefix + name;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return ScreenshotFailed{name + ": " + std::strerror(errno)};
        }
        int error = write_all(fd, *bytes);
        if (::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            // A cut file is worse than none.
            ::unlink(path.c_str());
            return ScreenshotFailed{name + ": " + std::strerror(error)};
        }
        return ScreenshotWritten{name};
    }
    return ScreenshotFailed{"stars-0001.png to " + name_of(last_number) + " all exist"};
}

}  // namespace platform
