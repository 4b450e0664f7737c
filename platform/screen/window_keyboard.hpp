// The keyboards of the window display. With standard input the console, the
// keys are the window's (WindowKeyboard); otherwise each key poll reads one byte
// of standard input, waiting for it, and the end of the input ends the run
// (StandardInputKeyboard). Closing the window ends the run with either.
#pragma once

#include "platform/screen/keyboard.hpp"
#include "platform/screen/window_display.hpp"

namespace platform {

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
