// The PrintScreen key of the window: the picture the monitor shows, written
// exactly as a PNG file (one pixel per screen pixel, the palette's colours) in
// the current directory, under the first free name stars-0001.png,
// stars-0002.png, ... A file is created exclusively, so nothing is ever
// overwritten. The picture is encoded first and written in one go; a write
// that fails (a full disk, the file-size limit: EFBIG, where SIGXFSZ is
// ignored as stars ignores it) removes the part written, and the failure
// names the file and the host's reason. libpng is opened at the first
// screenshot; where it cannot be, the failure names it and says why.
#pragma once

#include <string>
#include <variant>

#include "common/pc/screen_frame.hpp"

namespace platform {

struct ScreenshotWritten {
    std::string name;  // the file's name in the directory
};
struct ScreenshotFailed {
    std::string reason;  // one line for standard error
};
using ScreenshotResult = std::variant<ScreenshotWritten, ScreenshotFailed>;

// Writes the picture of `frame` into `directory` (the current directory when
// empty). Names up to stars-9999.png are tried.
ScreenshotResult write_screenshot(const pc::ScreenFrame& frame, const std::string& directory = "");

}  // namespace platform
