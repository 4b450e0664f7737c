// A terminal in raw mode while a RawTerminal lives, and given back as it was
// found: its settings (termios) put back at the end, and also when SIGTERM or
// SIGHUP ends the process meanwhile; the handler gives the terminal back and
// the process then dies of the same signal, so that its parent sees what
// happened. A stop (SIGTSTP, Ctrl-Z or `kill -TSTP`) gives it back to the
// shell for its length; continued (`fg`, also after SIGSTOP), the process
// takes it again, raw, with the settings the shell left as the ones to give
// back. An owner that draws on the terminal adds the bytes that set up its
// screen once the settings are changed and those that put it back (the
// alternate screen, the cursor), and writes its drawing through
// write_screen(). Shared by the closing key wait and the terminal output's
// session. Only one lives at a time: the signal handlers reach it through
// plain globals.
//
// A terminal may stop reading (a link that hangs), or another program may
// have left its file description non-blocking. Neither may keep the process
// from ending, nor cut an escape sequence:
//   - A handler gives the settings back first, which needs no writing, then
//     writes its bytes, waiting at most give_back_wait for the terminal to
//     take them; a terminal that takes nothing loses them.
//   - In screen mode the bytes go through a file description of the terminal
//     of its own, opened again by name and non-blocking (a flag of nobody
//     else's), so no write blocks. The ending signals and the owner's are
//     held while it writes and let in only while it waits for the terminal to
//     take more (ppoll), so a handler runs only between two writes. When that
//     cuts the drawing (inside an image, say), the handler ends the cut string
//     with ST before its own bytes, and the rest of the drawing is dropped:
//     the owner draws anew when the terminal is taken again.
//   - A terminal that cannot be opened again (another user's, passed on) is
//     written through the descriptor itself, which may block: the signals are
//     not held then, a signal interrupts the write that waits, and the handler
//     makes the description non-blocking only for as long as its own bytes
//     take. A stop that comes while such a write waits may let the rest of the
//     drawing through after the terminal is taken again, as text, until the
//     owner's next drawing clears it.
#pragma once

#include <chrono>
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
    // How long a signal handler waits for the terminal to take its bytes:
    // enough for a link that works, little enough for SIGTERM to end the
    // process within a second over one that hangs.
    static constexpr std::chrono::milliseconds give_back_wait{200};

    // Nothing when the settings of the terminal `fd` cannot be read or set.
    // The SIGTERM, SIGHUP, SIGTSTP and SIGCONT handlers run with
    // `held_in_handlers` held: an owner's handlers of other signals then never
    // cut into them.
    static std::unique_ptr<RawTerminal> take(int fd, RawMode mode,
                                             std::span<const int> held_in_handlers = {});
    // Gives the terminal back: the leave bytes, waiting for the terminal as
    // long as it needs (the signals let in meanwhile), then the settings
    // found; and the four signals their former handlers.
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // The bytes written after the raw settings when the terminal is taken
    // again, and before the settings found when it is given back; up to 96
    // bytes each. Set them with the four signals held.
    void set_enter_bytes(std::string_view bytes);
    void set_leave_bytes(std::string_view bytes);

    // Writes the owner's `bytes` whole, waiting for the terminal to take more
    // however long it needs. False when they were dropped (a handler gave the
    // terminal back meanwhile) or the terminal cannot be written (gone).
    bool write_screen(std::string_view bytes) const;

    // For the owner's own signal handlers as well: these only write and get
    // or set the terminal's settings, keeping errno.
    // The settings found, then the leave bytes; nothing when given back.
    static void put_back();
    // The raw settings, then the enter bytes.
    static void take_again();
    // The settings the terminal has now are the ones to give back (a shell's,
    // after the process was stopped).
    static void keep_settings_found_now();
    static bool taken();
    // Whether the process was continued since the last look (the owner draws
    // anew: the shell had the screen).
    static bool take_continued();

  private:
    RawTerminal() = default;
};

}  // namespace platform
