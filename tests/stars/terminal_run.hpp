// What the runs of the real `stars` in a terminal share: the program, the
// caption it draws, its environment without a graphical display, and the
// waits for what it does.
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "stars/star_field.hpp"

namespace stars_test {

inline const std::string stars_program = STARS_PROGRAM;
inline const std::string caption(stars::caption);

// The program's own environment without a graphical display, so that the
// terminal is chosen.
inline std::string without_display(const std::string& command) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + command;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether `condition` holds within `timeout`, looked at every 50 ms.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds{10}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
    }
    return condition();
}

}  // namespace stars_test
