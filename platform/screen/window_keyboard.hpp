// The keyboards of the window display. With standard input redirected, each key
// poll reads one byte of it, waiting for it, and the end of the input ends the
// run (StandardInputKeyboard); otherwise the keys are the window's
// (WindowKeyboard). Closing the window ends the run with either.
#pragma once

#include "platform/screen/keyboard.hpp"
#include "platform/screen/window_display.hpp"

namespace platform {

// Whether standard input is redirected, so that the keys come from it: a pipe,
// FIFO, socket or regular file. A terminal, the null device, any other device,
// a directory or a closed handle has no keys to give (a desktop launcher or a
// script starts the program with /dev/null), so the window's keys count.
bool keys_from_standard_input();

class WindowKeyboard final : public Keyboard {
  public:
    explicit WindowKeyboard(WindowDisplay& display) : display_(display) {}
    KeyPoll poll_key() override;

  private:
    WindowDisplay& display_;
};

class StandardInputKeyboard final : public Keyboard {
  public:
    explicit StandardInputKeyboard(WindowDisplay& display) : display_(display) {}
    KeyPoll poll_key() override;

  private:
    WindowDisplay& display_;
};

}  // namespace platform
