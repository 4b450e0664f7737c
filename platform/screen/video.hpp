// The PC video services of the star field: mode set and query, pixel read and
// write, text cursor placement and text output. The display is also the
// run-time's display mode control, so the end of a run can put the mode found
// at start back.
#pragma once

#include <string_view>

#include "platform/runtime/display_mode.hpp"

namespace platform {

class Video : public DisplayModeControl {
  public:
    // Sets PC video mode `number`: screen cleared to colour 0, default palette,
    // cursor in row 1, column 1. False when the display does not offer the mode
    // (no display at all, or a number that is none of the four VideoMode names);
    // nothing changes then.
    virtual bool set_video_mode(VideoMode number) = 0;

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
