// The PC video services of the star field: mode set and query, pixel read and
// write, text cursor placement and text output. A display offers them as
// members of its own class, and the program is compiled for the display it
// runs on, so that a pixel costs no function call. The display is also the
// run-time's display mode control, so the end of a run can put the mode found
// at start back.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "common/display_mode.hpp"

namespace pc {

template <typename Display>
concept Video = std::derived_from<Display, common::DisplayModeControl> &&
    requires(Display& display, common::VideoMode number, int column, int row, int colour,
             std::string_view text) {
    // Sets PC video mode `number`: screen cleared to colour 0, default
    // palette, cursor in row 1, column 1. False when the display does not
    // offer the mode (no display at all, or a number that is none of the four
    // common::VideoMode names); nothing changes then.
    { display.set_video_mode(number) } -> std::same_as<bool>;

    // The pixel's colour index, or -1 for a point outside the screen (a text
    // screen has no pixels at all).
    { display.read_pixel(column, row) } -> std::same_as<int>;

    // The pixel takes the low 8 bits of `colour`; a point outside the screen
    // is left alone, without error.
    display.write_pixel(column, row, colour);

    // Text rows and columns count from 1; the next text is written from there.
    display.place_cursor(row, column);

    // Writes `text` into successive cells from the cursor (on a graphics
    // screen each cell painted whole: glyph in the text colour, the rest
    // colour 0), then moves the cursor to column 1 of the next row.
    display.write_line(text);
};

// Why the display refused the last mode set, for the line on standard error:
// what its refusal_reason() says, for a display that has one; empty otherwise.
template <Video Display>
std::string refusal_reason_of(const Display& display) {
    if constexpr (requires {
                      { display.refusal_reason() } -> std::convertible_to<std::string>;
                  }) {
        return display.refusal_reason();
    } else {
        return {};
    }
}

}  // namespace pc
