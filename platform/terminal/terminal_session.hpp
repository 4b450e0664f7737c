// The terminal taken over for the picture, and given back exactly as it was
// found: its settings (termios, through raw_terminal.hpp), the alternate
// screen, the cursor and any graphics left on it. Every read of the terminal
// and every write to it goes through the session. Taken: raw mode (no echo,
// no line editing, no signal keys, so Ctrl-C is the key 3), the alternate
// screen, the cursor hidden, white on black. Given back, the screen is
// cleared with the cursor at the top left before the alternate screen is
// left, so that a terminal that never had one is clean too.
// The terminal is given back
//   - when the run ends or reports (the run-time lets the display go first),
//     waiting for a slow terminal to take the sequence as long as it needs,
//   - on SIGTERM and SIGHUP (the link dropped), after which the process dies
//     of the same signal,
//   - on SIGTSTP, after which the process stops; on SIGCONT it is taken again
//     and the picture drawn anew.
// The signals are let in also while a write waits for a terminal that does
// not read (a link that hangs): the settings are given back at once, the
// sequences at most for RawTerminal::give_back_wait, and a write cut short is
// ended so that they never land inside an image (raw_terminal.hpp).
// SIGINT and SIGQUIT are breaks, which the run ignores while it runs: they
// change nothing. SIGWINCH is noted, for the picture to be laid out again.
// Only one session can live at a time: the signal handlers reach it through
// plain globals.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal/layout.hpp"
#include "platform/terminal/terminal_query.hpp"

namespace platform {

class RawTerminal;

class TerminalSession {
  public:
    // Nothing when `output_fd` is not a terminal, or its settings cannot be
    // read or set. Asks the terminal what it can do (terminal_query.hpp) with
    // its input: standard input when that is the same terminal, otherwise
    // the terminal opened again by name. A terminal that cannot be read so
    // (another user's, passed on) has no keys to give: nothing then, with
    // `why_not` "the terminal /dev/pts/N cannot be read for keys: <the C
    // library's reason>", unless the keys come from standard input
    // (keys_from_standard_input), when the run goes on without the answers.
    static std::unique_ptr<TerminalSession> take(int output_fd, std::string& why_not);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    [[nodiscard]] const TerminalReplies& replies() const { return replies_; }
    // Where the keys come from; -1 when the terminal cannot be read.
    [[nodiscard]] int input_fd() const { return input_fd_; }

    // Appends what the terminal has sent to `into`, without waiting. False
    // once its input has ended: hung up, or a read that failed.
    bool read_input(std::string& into) const;

    // Kitty images are deleted when the terminal is given back.
    void uses_kitty_images();

    // The size now: columns and rows, and the pixels from the system or, when
    // it does not tell them, from the terminal's answer at start.
    [[nodiscard]] TerminalSize size() const;

    // Writes `bytes` whole, waiting while the terminal takes no more (also
    // where another program left it non-blocking), never cutting a sequence.
    // False when they are lost: a signal gave the terminal back meanwhile
    // (after a stop the picture is drawn anew), it was given back, or it is
    // gone.
    bool write(std::string_view bytes) const;

    // Whether SIGWINCH, or SIGCONT, came since the last look.
    static bool take_resized();
    static bool take_continued();

    // Puts everything back; nothing more is drawn after it.
    void give_back();

  private:
    TerminalSession(int output_fd, int input_fd, bool input_opened);
    // Sends the queries and reads the answers until the Device Attributes
    // come or the wait is over.
    [[nodiscard]] TerminalReplies ask() const;

    std::unique_ptr<RawTerminal> raw_;
    int output_fd_ = -1;
    int input_fd_ = -1;
    bool input_opened_ = false;
    bool given_back_ = false;
    TerminalReplies replies_;
    int cell_width_px_ = 0;  // from the size at start
    int cell_height_px_ = 0;
};

}  // namespace platform
