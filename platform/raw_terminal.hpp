// A terminal in raw mode while a RawTerminal lives, and given back as it was
// found: its settings (termios) put back at the end, and also when SIGTERM or
// SIGHUP ends the process meanwhile; the handler gives the terminal back and
// the process then dies of the same signal, so that its parent sees what
// happened. An owner that draws on the terminal adds the bytes that set up its
// screen once the settings are changed and those that put it back before they
// are (the alternate screen, the cursor). Shared by the closing key wait and
// the terminal output's session. Only one lives at a time: the signal handlers
// reach it through plain globals.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace platform {

enum class RawMode {
    // Keys one by one and unechoed; Ctrl-C and Ctrl-S are keys like any other.
    keys,
    // Also every byte passed unchanged both ways (no CR and NL translation, no
    // output processing), as a picture drawn with escape sequences needs.
    screen,
};

class RawTerminal {
  public:
    // Nothing when the settings of the terminal `fd` cannot be read or set.
    // The SIGTERM and SIGHUP handlers run with `held_in_handlers` held: an
    // owner's handlers of other signals then never cut into them.
    static std::unique_ptr<RawTerminal> take(int fd, RawMode mode,
                                             std::span<const int> held_in_handlers = {});
    // Gives the terminal back, and the two signals their former handlers.
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // The bytes written after the raw settings when the terminal is taken
    // again, and before the settings found when it is given back; up to 96
    // bytes each. Set them with the two signals held.
    void set_enter_bytes(std::string_view bytes);
    void set_leave_bytes(std::string_view bytes);

    // For the owner's own signal handlers as well: these only write and get
    // or set the terminal's settings, keeping errno.
    // The leave bytes, then the settings found; nothing when given back.
    static void put_back();
    // The raw settings, then the enter bytes.
    static void take_again();
    // The settings the terminal has now are the ones to give back (a shell's,
    // after the process was stopped).
    static void keep_settings_found_now();
    static bool taken();

  private:
    RawTerminal() = default;
};

}  // namespace platform
