// The keyboards of the terminal display. With standard input redirected, each
// key poll reads one byte of it, waiting for it, and the end of the input ends
// the run (TerminalInputKeyboard), as with the window; otherwise the keys are
// the terminal's, decoded from the bytes it sends (key_decoder.hpp) into the
// 15-key buffer (TerminalKeyboard). The terminal's hang-up ends the run.
#pragma once

#include "platform/screen/keyboard.hpp"
#include "platform/terminal/terminal_display.hpp"

namespace platform {

class TerminalKeyboard final : public Keyboard {
  public:
    explicit TerminalKeyboard(TerminalDisplay& display) : display_(display) {}
    KeyPoll poll_key() override;

  private:
    TerminalDisplay& display_;
};

class TerminalInputKeyboard final : public Keyboard {
  public:
    explicit TerminalInputKeyboard(TerminalDisplay& display) : display_(display) {}
    KeyPoll poll_key() override;

  private:
    TerminalDisplay& display_;
};

}  // namespace platform
