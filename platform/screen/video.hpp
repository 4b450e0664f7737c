// The PC video services of the star field: mode set and query, pixel read and
// write, text cursor placement and text output. The display is also the
// run-time's display mode control, so the end of a run can put the mode found
// at start back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/display_mode.hpp"

namespace platform {

// The PC video mode numbers that a display offers.
inline constexpr std::uint8_t video_mode_text_40x25 = 0x01;
inline constexpr std::uint8_t video_mode_text_80x25 = 0x03;
inline constexpr std::uint8_t video_mode_640x200 = 0x06;
inline constexpr std::uint8_t video_mode_320x200 = 0x13;

class Video : public common::DisplayModeControl {
  public:
    // Sets PC video mode `number`: screen cleared to colour 0, default palette,
    // cursor in row 1, column 1. False when the display does not offer the mode
    // (no display at all, or a number other than the four above); nothing
    // changes then.
    virtual bool set_video_mode(std::uint8_t number) = 0;

    // Why the last refused mode set was refused, for the line on standard
    // error; empty when the display gives no reason.
    [[nodiscard]] virtual std::string refusal_reason() const { return {}; }

    // The pixel's colour index, or -1 for a point outside the screen (a text
    // screen has no pixels at all).
    virtual int read_pixel(int column, int row) = 0;

    // The pixel takes the low 8 bits of `colour`; a point outside the screen is
    // left alone, without error.
    virtual void write_pixel(int column, int row, int colour) = 0;

    // Text rows and columns count from 1; the next text is written from there.
    virtual void place_cursor(int row, int column) = 0;

    // Writes `text` into successive cells from the cursor (on a graphics screen
    // each cell painted whole: glyph in the text colour, the rest colour 0), then
    // moves the cursor to column 1 of the next row.
    virtual void write_line(std::string_view text) = 0;
};

}  // namespace platform
