// Where the paced display (paced_display.hpp) shows the screen memory: the
// window or the terminal. The display decides when a refresh is due and when
// input is taken; the output draws, reads what the user did, and gives back
// what it took.
#pragma once

#include <chrono>
#include <string>

#include "common/pc/key_buffer.hpp"
#include "common/pc/screen_memory.hpp"

namespace pc {

class DisplayOutput {
  public:
    virtual ~DisplayOutput() = default;

    // Takes the window or the terminal, at the first mode set. False when it
    // cannot be had; `why_not` then tells why, in the words of the line on
    // standard error (maybe empty).
    virtual bool open(std::string& why_not) = 0;

    // One refresh of the open output.
    [[nodiscard]] virtual std::chrono::nanoseconds refresh_period() const = 0;

    // Shows what changed in `screen` (its change tracking), everything when
    // the output needs it.
    virtual void present(ScreenMemory& screen) = 0;

    // Takes what the user did since the last call: the keys into `keys`; the
    // output's own keys act on `screen` (the window's PrintScreen). False once
    // the output was closed or hung up.
    virtual bool take_input(KeyBuffer& keys, const ScreenMemory& screen) = 0;

    // Gives back what open() took, before the run-time writes its last words
    // or ends the process. The display still presents afterwards: an output
    // that gave its screen back (the terminal) draws nothing more, one that
    // took nothing of the user's (the window) shows the run to its end.
    virtual void release() = 0;
};

}  // namespace pc
