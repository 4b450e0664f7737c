// The PC keyboard service of the star field: read one key without waiting.
#pragma once

#include <string>

namespace platform {

struct KeyPoll {
    // End of redirected input, or the window was closed: the run is over.
    bool input_ended = false;
    // Empty when no key is waiting; one character for a key with a character
    // code; two (0 and the PC scan code) for cursor and function keys.
    std::string key;
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // The oldest waiting key, taken out of the keyboard buffer.
    virtual KeyPoll poll_key() = 0;
};

}  // namespace platform
