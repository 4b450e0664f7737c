// The keyboard of a run whose standard input is redirected: each key poll
// reads one byte of it, waiting for it while the paced display goes on being
// refreshed, and the end of the input ends the run. The output's own keys are
// not the keyboard then, but its close or hang-up still ends the run.
#pragma once

#include "common/pc/keyboard.hpp"
#include "common/pc/paced_display.hpp"

namespace platform {

// Whether standard input is redirected, so that the keys come from it: a pipe,
// FIFO, socket or regular file. A terminal, the null device, any other device,
// a directory or a closed handle has no keys to give (a desktop launcher or a
// script starts the program with /dev/null), so the display's keys count.
bool keys_from_standard_input();

class StandardInputKeyboard final : public pc::Keyboard {
  public:
    explicit StandardInputKeyboard(pc::PacedDisplay& display) : display_(display) {}
    pc::KeyPoll poll_key() override;

  private:
    pc::PacedDisplay& display_;
};

}  // namespace platform
