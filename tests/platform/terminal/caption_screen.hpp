// The graphics screen that the tests of the text cells draw from: mode 13h
// with a caption and stars.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "common/pc/screen_memory.hpp"

namespace terminal_test {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;

// The screen in mode 13h with `text` written at text row 11, column 11 (from 1).
inline std::vector<std::uint8_t> screen_with(
    std::string_view text, std::initializer_list<std::pair<int, int>> stars = {}) {
    pc::ScreenMemory screen;
    screen.set_mode(common::VideoMode::graphics_320x200);
    screen.place_cursor(11, 11);
    screen.write_line(text);
    for (const auto& [x, y] : stars) {
        screen.write_pixel(x, y, 15);
    }
    std::vector<std::uint8_t> indices;
    screen.draw_picture(indices);
    return indices;
}

}  // namespace terminal_test
