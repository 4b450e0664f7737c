// Running the real programs in the end-to-end tests: with standard output in a
// pipe, on /dev/full, into a closed pipe or closed outright, or with a
// pseudo-terminal as the console. Every wait is bounded and only the child a
// test started is ever signalled. Every child starts in the process's sandbox
// (test_sandbox.hpp), entered at the first start where no test main did.
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

enum class OutputTo { pipe, dev_full, closed_pipe, closed };

struct RunOptions {
    std::vector<std::string> argv;
    std::optional<std::vector<std::string>> environment;  // the test's own when unset
    std::string working_directory;                        // the test's own when empty
    std::optional<std::string> input;                     // /dev/null when unset
    OutputTo output = OutputTo::pipe;
    bool capture_errors = false;  // standard error into RunResult::errors, else the test's own
    std::chrono::milliseconds timeout{20000};
};

struct RunResult {
    int exit_status = -1;  // -1 when the child was killed by a signal
    int signal = 0;
    bool timed_out = false;
    std::string output;
    std::string errors;  // when captured
};

RunResult run_program(const RunOptions& options);

// How the pseudo-terminal of a PtySession and its child are set up.
struct PtyOptions {
    std::vector<std::string> extra_environment;
    std::optional<winsize> size;  // the kernel's own (no size) when unset
    // Standard input: the terminal, /dev/null, or a pipe that the test writes
    // (PtySession::write_input).
    enum class Input { terminal, null_device, pipe };
    Input input = Input::terminal;
    // O_NONBLOCK on the terminal's file description that the child shares, as
    // another program may have left it.
    bool non_blocking = false;
    // The terminal's permissions: 0600 keeps every other user from opening
    // it, though a child running as one can still use what it was given.
    std::optional<mode_t> terminal_mode;
};

// A child whose standard input, output and error are one pseudo-terminal, its
// controlling terminal (standard input as the options say).
class PtySession {
  public:
    PtySession(const std::vector<std::string>& argv,
               const std::vector<std::string>& extra_environment = {});
    PtySession(const std::vector<std::string>& argv, const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads until `text` has appeared in everything read so far; false on timeout.
    bool read_until(const std::string& text, std::chrono::milliseconds timeout);
    // Reads whatever arrives within `duration`.
    void read_for(std::chrono::milliseconds duration);
    // Reads at most `bytes` of what has arrived, without waiting.
    void read_at_most(std::size_t bytes);
    void write(const std::string& bytes);
    // To the pipe of PtyOptions::Input::pipe.
    void write_input(const std::string& bytes);
    // Writes to the terminal as its programs do until it takes no more: a
    // terminal that has stopped reading (its output buffer full).
    void fill_output_buffer();
    // The exit status, or nothing when the child is still running after
    // `timeout`. The terminal is read meanwhile, so that the child never
    // blocks on its output, unless `keep_reading` is false (a terminal that
    // has stopped reading).
    std::optional<int> wait_exit(std::chrono::milliseconds timeout, bool keep_reading = true);
    void send_signal(int signal_number);
    [[nodiscard]] termios terminal_settings() const;
    // The settings the terminal had before the child was started.
    [[nodiscard]] const termios& settings_at_start() const { return settings_at_start_; }

    [[nodiscard]] const std::string& output() const { return output_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int exit_signal() const { return exit_signal_; }

  private:
    int master_ = -1;
    int input_ = -1;  // the pipe to standard input, when it is one
    pid_t pid_ = -1;
    bool reaped_ = false;
    int exit_signal_ = 0;
    std::string output_;
    termios settings_at_start_{};
};

// Whether two terminal settings are the same in every field a program may change.
bool same_terminal_settings(const termios& a, const termios& b);

// The strings as the null-ended array that exec takes; they must outlive it.
std::vector<char*> exec_array(std::vector<std::string>& strings);

// An environment where a name given again replaces the one before, as env(1)
// and the shell have it: the tests add their own entries to a copy of the
// process's environment (which the sandbox's HOME, XDG folders and bus are
// part of), and a program would take the first of two.
std::vector<std::string> merged_environment(const std::vector<std::string>& entries);

}  // namespace test_support
