// Running the real programs in the end-to-end tests: with standard output in a
// pipe, on /dev/full, into a closed pipe or closed outright, or with a
// pseudo-terminal as the console. Every wait is bounded and only the child a
// test started is ever signalled.
#pragma once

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

// A child whose standard input, output and error are one pseudo-terminal.
class PtySession {
  public:
    PtySession(const std::vector<std::string>& argv,
               const std::vector<std::string>& extra_environment = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads until `text` has appeared in everything read so far; false on timeout.
    bool read_until(const std::string& text, std::chrono::milliseconds timeout);
    // Reads whatever arrives within `duration`.
    void read_for(std::chrono::milliseconds duration);
    void write(const std::string& bytes);
    // The exit status, or nothing when the child is still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    void send_signal(int signal_number);
    [[nodiscard]] termios terminal_settings() const;

    [[nodiscard]] const std::string& output() const { return output_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int exit_signal() const { return exit_signal_; }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int exit_signal_ = 0;
    std::string output_;
};

// Whether two terminal settings are the same in every field a program may change.
bool same_terminal_settings(const termios& a, const termios& b);

}  // namespace test_support
