// The keyboard of the paced display: the keys of its output (the window's, or
// the terminal's decoded from the bytes it sends) through the 15-key buffer.
// The output's close or hang-up ends the run.
#pragma once

#include "common/pc/keyboard.hpp"
#include "common/pc/paced_display.hpp"

namespace pc {

class DisplayKeyboard final : public Keyboard {
  public:
    explicit DisplayKeyboard(PacedDisplay& display) : display_(display) {}
    KeyPoll poll_key() override;

  private:
    PacedDisplay& display_;
};

}  // namespace pc
