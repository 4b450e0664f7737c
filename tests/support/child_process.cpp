/*
 * Runs child programs for tests, over plain pipes or on a pseudo-terminal, and reports how they
 * ended. Both ways enter the sandbox, prepare descriptors before fork, and let the child only
 * redirect and exec; the parent then drops its copies of the child's ends so that reads can reach
 * an end. A plain run is one call that collects output and reaps the child under a single
 * deadline. A terminal session stays open between calls: reads add to one growing output string,
 * and a flag recording that the child was reaped governs later signals and the cleanup.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "test_sandbox.hpp"
#include "wait_for_exit.hpp"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// `environment`: the null-ended array of exec_array, or nothing for the test's own.
[[noreturn]] void exec_child(std::vector<std::string> argv, char* const* environment) {
    // The array points into argv's own strings, so argv has to stay alive and unchanged up to
    // execve. execve does no PATH search: the first argument must be a path.
    std::vector<char*> args = exec_array(argv);
    execve(args[0], args.data(), environment != nullptr ? environment : environ);
    // Reached only when execve fails. _exit, unlike exit, leaves the stdio buffers and exit
    // handlers copied from the parent alone.
    _exit(127);
}

// An exit with 3 gives 3 and signal 0; death by SIGKILL gives -1 and signal 9.
void decode_status(int status, int& exit_status, int& signal_number) {
    if (WIFEXITED(status)) {
        exit_status = WEXITSTATUS(status);
        signal_number = 0;
    } else if (WIFSIGNALED(status)) {
        exit_status = -1;
        signal_number = WTERMSIG(status);
    }
}

// Waits for `pid` until `deadline`; kills it (and only it) when time runs out.
bool wait_child(pid_t pid, Clock::time_point deadline, int& status) {
    if (const std::optional<int> ended = wait_for_exit(pid, deadline)) {
        status = *ended;
        return true;
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait needs no limit of its own. It also fills status, so
    // the caller can decode a run that was killed for its time.
    waitpid(pid, &status, 0);
    return false;
}

// Reads the pipes into their strings until each has ended or the deadline
// has passed; a closed pipe's descriptor is -1 and is skipped.
void read_pipes(int output_fd, std::string& output, int errors_fd, std::string& errors,
                Clock::time_point deadline) {
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {errors_fd, POLLIN, 0}};
    std::string* into[2] = {&output, &errors};
    char buffer[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Each poll gets only the time that remains, so steady output cannot stretch the deadline.
        // Less than a whole millisecond rounds down to 0 and counts as passed.
        if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included: that is how the end of a pipe is
            // noticed.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                fds[i].fd = -1;  // poll skips a negative descriptor
                continue;
            }
            into[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
}

}  // namespace

// The output is read before the child is waited for: a child that writes more than a pipe holds
// would otherwise block and not end. A pipe ends only when every holder of its write end has
// closed it, so a background process that inherits the output keeps the reading going until the
// deadline.
RunResult run_program(const RunOptions& options) {
    (void)enter_sandbox();
    // Made before the fork: the child only redirects and execs.
    std::vector<std::string> environment =
        options.environment ? merged_environment(*options.environment) : std::vector<std::string>{};
    // These pointers refer to the strings in environment, which must not change before the child's
    // exec. A given environment replaces the test's own entirely.
    const std::vector<char*> envp = exec_array(environment);
    int output_pipe[2] = {-1, -1};
    int input_pipe[2] = {-1, -1};
    int errors_pipe[2] = {-1, -1};
    // O_CLOEXEC removes the original ends at exec, while the dup2 copies stay. A child that kept
    // the write end of its own input would not see that input end.
    if (pipe2(output_pipe, O_CLOEXEC) != 0 || pipe2(input_pipe, O_CLOEXEC) != 0 ||
        (options.capture_errors && pipe2(errors_pipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
            _exit(126);
        }
        if (options.input) {
            dup2(input_pipe[0], STDIN_FILENO);
        } else {
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, STDIN_FILENO);
            close(null_fd);
        }
        switch (options.output) {
            case OutputTo::pipe:
            // The child is set up alike in both cases; for closed_pipe the parent then closes the
            // read end, so that writing fails for want of a reader.
            case OutputTo::closed_pipe:
                dup2(output_pipe[1], STDOUT_FILENO);
                break;
            // Every write to /dev/full fails as on a full disk.
            case OutputTo::dev_full: {
                const int full_fd = open("/dev/full", O_WRONLY);
                dup2(full_fd, STDOUT_FILENO);
                close(full_fd);
                break;
            }
            case OutputTo::closed:
                close(STDOUT_FILENO);
                break;
        }
        if (options.capture_errors) {
            dup2(errors_pipe[1], STDERR_FILENO);
        }
        // Start the child with the default dispositions a shell gives it.
        (void)signal(SIGPIPE, SIG_DFL);
        exec_child(options.argv, options.environment ? envp.data() : nullptr);
    }
    close(input_pipe[0]);
    // While the parent held this write end, read_pipes would not see the output end.
    close(output_pipe[1]);
    if (options.output == OutputTo::closed_pipe) {
        close(output_pipe[0]);
        output_pipe[0] = -1;
    }
    if (options.input) {
        // Small inputs only: the pipe buffer holds them before the child reads.
        const std::string& data = *options.input;
        const ssize_t written = write(input_pipe[1], data.data(), data.size());
        (void)written;
    }
    // Closing gives the child its end of input, after the data or at once when there is none.
    close(input_pipe[1]);

    if (errors_pipe[1] >= 0) {
        close(errors_pipe[1]);
    }

    RunResult result;
    const auto deadline = Clock::now() + options.timeout;
    read_pipes(output_pipe[0], result.output, errors_pipe[0], result.errors, deadline);
    for (const int fd : {output_pipe[0], errors_pipe[0]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    int status = 0;
    result.timed_out = !wait_child(pid, deadline, status);
    decode_status(status, result.exit_status, result.signal);
    return result;
}

PtySession::PtySession(const std::vector<std::string>& argv,
                       const std::vector<std::string>& extra_environment)
    : PtySession(argv, PtyOptions{.extra_environment = extra_environment}) {}

PtySession::PtySession(const std::vector<std::string>& argv, const PtyOptions& options) {
    (void)enter_sandbox();
    int terminal = -1;
    winsize size = options.size.value_or(winsize{});
    if (openpty(&master_, &terminal, nullptr, nullptr, options.size ? &size : nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    (void)fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Taken before the fork, so these are the settings before the child could change them.
    tcgetattr(master_, &settings_at_start_);
    if (options.terminal_mode && fchmod(terminal, *options.terminal_mode) != 0) {
        throw std::runtime_error("fchmod of the pseudo-terminal failed");
    }
    int input_pipe[2] = {-1, -1};
    if (options.input == PtyOptions::Input::pipe && pipe2(input_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // As login_tty does: a session of its own with the terminal as its
        // controlling terminal, then the standard handles.
        (void)setsid();
        (void)ioctl(terminal, TIOCSCTTY, 0);
        for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            dup2(terminal, handle);
        }
        // When the terminal already has one of the numbers 0 to 2, closing it would take away a
        // standard handle.
        if (terminal > STDERR_FILENO) {
            close(terminal);
        }
        if (options.input == PtyOptions::Input::null_device) {
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, STDIN_FILENO);
            close(null_fd);
        } else if (options.input == PtyOptions::Input::pipe) {
            dup2(input_pipe[0], STDIN_FILENO);
        }
        // The flag belongs to the open terminal, not to one handle: standard error, and standard
        // input if it is still the terminal, become non-blocking too.
        if (options.non_blocking) {
            (void)fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        }
        for (const std::string& entry : options.extra_environment) {
            // putenv keeps the pointer it is given, hence the copy. The exec below passes on the
            // environment changed here.
            putenv(strdup(entry.c_str()));
        }
        (void)signal(SIGPIPE, SIG_DFL);
        exec_child(argv, nullptr);
    }
    // With the parent's handle gone, reading the master can report that the child's side has
    // closed.
    close(terminal);
    if (input_pipe[0] >= 0) {
        close(input_pipe[0]);
        // The write end stays open until the destructor, so the child's input does not end before
        // then.
        input_ = input_pipe[1];
    }
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (input_ >= 0) {
        close(input_);
    }
}

// The search starts with all the output collected so far, so a text that came during an earlier
// call is found at once.
bool PtySession::read_until(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::vector<char> buffer(std::size_t{64} * 1024);
    // Only what arrived since the last look is searched, with room for a text
    // that began before it: a run that sends megabytes costs no more to read.
    std::size_t searched_from = 0;
    while (output_.find(text, searched_from) == std::string::npos) {
        // With 100 bytes searched for a text of 5, the next search starts at 96: the last 4 bytes
        // may hold its beginning.
        searched_from = output_.size() >= text.size() ? output_.size() - text.size() + 1 : 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const ssize_t got = read(master_, buffer.data(), buffer.size());
        if (got <= 0) {
            return output_.find(text, searched_from) != std::string::npos;
        }
        output_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return true;
}

void PtySession::read_for(std::chrono::milliseconds duration) {
    // The text begins with a null byte so that ordinary output does not match it. It is built in
    // two parts because a literal starting with that byte would convert to an empty string, which
    // is found immediately.
    read_until(std::string(1, '\0') + "never", duration);
}

void PtySession::read_at_most(std::size_t bytes) {
    std::vector<char> buffer(bytes);
    pollfd fd{master_, POLLIN, 0};
    // A timeout of 0 means no waiting, and there is a single read: what exceeds the limit stays in
    // the terminal, which can keep a writing child blocked.
    if (poll(&fd, 1, 0) > 0) {
        const ssize_t got = read(master_, buffer.data(), buffer.size());
        if (got > 0) {
            output_.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
}

void PtySession::write(const std::string& bytes) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    (void)written;
}

void PtySession::write_input(const std::string& bytes) {
    // Needs a session started with Input::pipe; otherwise input_ holds no descriptor.
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());
    (void)written;
}

void PtySession::fill_output_buffer() {
    // O_NOCTTY keeps the test from acquiring this as its controlling terminal; O_NONBLOCK makes
    // the write fail once the buffer is full, which ends the loop below. The spaces turn up in
    // output_ with later reads.
    const int terminal = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0) {
        throw std::runtime_error("the pseudo-terminal cannot be opened");
    }
    const std::string block(4096, ' ');
    while (::write(terminal, block.data(), block.size()) > 0) {
    }
    close(terminal);
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds timeout, bool keep_reading) {
    // The terminal is kept drained so that the child never blocks on output.
    const std::optional<int> status =
        keep_reading
            ? wait_for_exit(pid_, timeout, [this] { read_for(std::chrono::milliseconds(5)); })
            : wait_for_exit(pid_, timeout);
    // On a timeout the child is left running, and the call can be repeated.
    if (!status) {
        return std::nullopt;
    }
    // Once reaped, the pid may be given to another process, so send_signal and the destructor must
    // no longer use it.
    reaped_ = true;
    int exit_status = -1;
    decode_status(*status, exit_status, exit_signal_);
    return exit_status;
}

void PtySession::send_signal(int signal_number) {
    if (!reaped_) {
        kill(pid_, signal_number);
    }
}

termios PtySession::terminal_settings() const {
    termios settings{};
    tcgetattr(master_, &settings);
    return settings;
}

bool same_terminal_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The strings must outlive the array and not be modified while it is used. An empty list gives
// just the closing null.
std::vector<char*> exec_array(std::vector<std::string>& strings) {
    std::vector<char*> array;
    array.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        array.push_back(text.data());
    }
    array.push_back(nullptr);
    return array;
}

std::vector<std::string> merged_environment(const std::vector<std::string>& entries) {
    // From the end: the last entry of each name is the one kept, in its place.
    std::unordered_set<std::string_view> named;
    std::vector<bool> kept(entries.size(), false);
    for (std::size_t i = entries.size(); i-- > 0;) {
        const std::string_view entry = entries[i];
        // For A=1, B=2, A=3 the walk keeps A=3 and B=2 and drops A=1, giving B=2, A=3. An entry
        // without an equals sign counts whole as its name.
        kept[i] = named.insert(entry.substr(0, entry.find('='))).second;
    }
    std::vector<std::string> merged;
    merged.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept[i]) {
            merged.push_back(entries[i]);
        }
    }
    return merged;
}

}  // namespace test_support
