// The start-up of stars where the window cannot be had, or is had only
// slowly: an X server that refuses the program, a Wayland display that cannot
// be looked for, a descriptor limit, standard error a pipe that nobody reads,
// a machine without a session bus, and Ctrl-C while the window library
// starts. Each run has a home of its own (HOME and the XDG folders).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "fault_matrix.hpp"
#include "wait_for_exit.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using matrix::Sandbox;

const std::string stars_program = STARS_PROGRAM;
const std::string no_display_report = matrix::report("Illegal function call", "STARS   ");

// The sandbox's environment with XDG folders of its own beside its home (the
// runtime directory 0700 and without a bus), and `more` added.
std::vector<std::string> own_environment(const Sandbox& s, const std::vector<std::string>& more) {
    std::vector<std::string> environment = s.environment();
    const std::filesystem::path xdg = std::filesystem::path(s.root()) / "xdg";
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                           {"XDG_CACHE_HOME", "cache"},
                                           {"XDG_DATA_HOME", "data"},
                                           {"XDG_STATE_HOME", "state"},
                                           {"XDG_RUNTIME_DIR", "runtime"}}) {
        std::filesystem::create_directories(xdg / folder);
        std::filesystem::permissions(xdg / folder, std::filesystem::perms::owner_all);
        environment.push_back(std::string(variable) + "=" + (xdg / folder).string());
    }
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

std::vector<std::string> without(std::vector<std::string> environment, const std::string& name) {
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
    return environment;
}

// An Xvfb of the test's own that takes only clients with its cookie, as a
// display manager's server does (-auth): the program, which has none in its
// environment, is refused.
class RefusingXServer {
  public:
    explicit RefusingXServer(const std::string& folder) {
        const std::string auth = folder + "/server-auth";
        write_authority(auth);
        int ready[2] = {-1, -1};
        if (pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ready[1], 3);
            const int null_fd = open("/dev/null", O_RDWR);
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                dup2(null_fd, fd);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-auth", auth.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        const auto deadline = Clock::now() + 10s;
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd input{ready[0], POLLIN, 0};
            std::array<char, 32> buffer{};
            if (poll(&input, 1, 100) <= 0) {
                continue;
            }
            const ssize_t got = read(ready[0], buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            number.append(buffer.data(), static_cast<std::size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') != std::string::npos) {
            display_ = ":" + number.substr(0, number.find('\n'));
        }
    }
    ~RefusingXServer() {
        if (pid_ > 0) {
            test_support::stop_child(pid_);
        }
    }
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;

    // ":N"; empty when the server did not come up.
    [[nodiscard]] const std::string& display() const { return display_; }

  private:
    // One MIT-MAGIC-COOKIE-1 entry in the Xauthority format (each field a
    // big-endian length and its bytes); the server takes every cookie of the
    // file, whatever display the entry names.
    static void write_authority(const std::string& path) {
        std::mt19937 random(std::random_device{}());
        std::string cookie(16, '\0');
        for (char& c : cookie) {
            c = static_cast<char>(random() & 0xFF);
        }
        std::string bytes("\x01\x00", 2);  // FamilyLocal
        for (const std::string& field : {std::string("localhost"), std::string("0"),
                                         std::string("MIT-MAGIC-COOKIE-1"), cookie}) {
            bytes += static_cast<char>(field.size() >> 8);
            bytes += static_cast<char>(field.size() & 0xFF);
            bytes += field;
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }

    pid_t pid_ = -1;
    std::string display_;
};

enum class Errors { read, into_a_closed_pipe };

struct ShellRun {
    int exit_status = -1;
    int signal = 0;
    std::string output;
    std::string errors;
};

// `argv` (stars, or a tool that ends in it) as a shell starts it: standard
// input /dev/null, no descriptor open but the standard ones, SIGPIPE at its
// default. Standard output is read; standard error too, or it is a pipe whose
// reader is gone (`stars 2>&1 | ...` after the reader left).
ShellRun run_as_from_a_shell(const Sandbox& s, std::vector<std::string> argv,
                             std::vector<std::string> environment, Errors errors) {
    int output[2] = {-1, -1};
    int error_pipe[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    if (errors == Errors::into_a_closed_pipe) {
        close(error_pipe[0]);
        error_pipe[0] = -1;
    }
    std::vector<char*> args = test_support::exec_array(argv);
    std::vector<char*> entries = test_support::exec_array(environment);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(error_pipe[1], STDERR_FILENO);
        (void)close_range(STDERR_FILENO + 1, ~0U, 0);
        (void)signal(SIGPIPE, SIG_DFL);
        if (chdir(s.work().c_str()) == 0) {
            execve(args[0], args.data(), entries.data());
        }
        _exit(127);
    }
    close(output[1]);
    close(error_pipe[1]);
    ShellRun run;
    std::array<pollfd, 2> pipes{{{output[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}}};
    std::array<std::string*, 2> into{&run.output, &run.errors};
    const auto deadline = Clock::now() + 20s;
    while ((pipes[0].fd >= 0 || pipes[1].fd >= 0) && Clock::now() < deadline) {
        if (poll(pipes.data(), pipes.size(), 100) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = read(pipes[i].fd, buffer.data(), buffer.size());
            if (got <= 0) {
                close(pipes[i].fd);
                pipes[i].fd = -1;
                continue;
            }
            into[i]->append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    for (const pollfd& pipe : pipes) {
        if (pipe.fd >= 0) {
            close(pipe.fd);
        }
    }
    std::optional<int> status = test_support::wait_for_exit(pid, deadline);
    if (!status) {
        kill(pid, SIGKILL);
        status = test_support::wait_for_exit(pid, 5s);
        ADD_FAILURE() << "still running";
    }
    if (status) {
        run.exit_status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        run.signal = WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
    }
    return run;
}

// The lines of `text` said more than once.
std::vector<std::string> repeated_lines(const std::string& text) {
    std::map<std::string, int> seen;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        ++seen[line];
    }
    std::vector<std::string> repeated;
    for (const auto& [said, times] : seen) {
        if (times > 1) {
            repeated.push_back(said + " (" + std::to_string(times) + " times)");
        }
    }
    return repeated;
}

// A window that cannot be had for a reason the program can tell: error 5,
// and on standard error the program's line naming that reason last, each line
// of the libraries' at most once (the X server's refusal is not asked for
// again and again). Into a pipe that nobody reads that text is lost, and the
// run ends all the same: never SIGPIPE, as Xlib writes before the run-time
// starts.
TEST(StarsStartUp, AWindowRefusedForAReasonTheProgramCanTellIsError5WithThatReason) {
    if (!stars_test::on_path("Xvfb")) {
        GTEST_SKIP() << "needs Xvfb, which scripts/setup-debian installs";
    }
    const test_support::TempDirectory folder("stars-refusing-server");
    const RefusingXServer server(folder.path());
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not come up";
    const struct {
        const char* name;
        std::vector<std::string> display;
        bool without_runtime_directory;
        std::string line;
    } cases[] = {
        {"an X server without the program's cookie",
         {"DISPLAY=" + server.display()},
         false,
         "stars: no graphical display (cannot open DISPLAY=" + server.display() +
             ": the X server refused the connection: "},
        {"Wayland without XDG_RUNTIME_DIR",
         {"SDL_VIDEODRIVER=wayland"},
         true,
         "stars: no graphical display (SDL_VIDEODRIVER=wayland: XDG_RUNTIME_DIR is not set)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox s;
        std::vector<std::string> environment = own_environment(s, c.display);
        if (c.without_runtime_directory) {
            environment = without(environment, "XDG_RUNTIME_DIR=");
        }
        const ShellRun readable =
            run_as_from_a_shell(s, {stars_program}, environment, Errors::read);
        EXPECT_EQ(readable.exit_status, 1);
        EXPECT_EQ(matrix::masked(readable.output), no_display_report);
        EXPECT_EQ(repeated_lines(readable.errors), std::vector<std::string>{}) << readable.errors;
        const std::size_t last = readable.errors.rfind('\n', readable.errors.size() - 2);
        const std::string last_line =
            readable.errors.substr(last == std::string::npos ? 0 : last + 1);
        EXPECT_EQ(last_line.rfind(c.line, 0), 0U) << readable.errors;

        const ShellRun unread =
            run_as_from_a_shell(s, {stars_program}, environment, Errors::into_a_closed_pipe);
        EXPECT_EQ(unread.signal, 0) << strsignal(unread.signal);
        EXPECT_EQ(unread.exit_status, 1);
        EXPECT_EQ(matrix::masked(unread.output), no_display_report);
    }
}

// Under a descriptor limit too low for a window the line names the limit, not
// a display that cannot be opened; no library is started to fail halfway.
TEST(StarsStartUp, ADescriptorLimitTooLowForAWindowIsNamed) {
    const std::string prlimit = "/usr/bin/prlimit";
    if (!stars_test::on_path("Xvfb") || access(prlimit.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "needs Xvfb and prlimit, which scripts/setup-debian installs";
    }
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "640x480x24");
    ASSERT_NE(server, nullptr) << why_not;
    Sandbox s;
    const ShellRun result =
        run_as_from_a_shell(s, {prlimit, "--nofile=5", stars_program},
                            own_environment(s, {"DISPLAY=" + server->display()}), Errors::read);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(matrix::masked(result.output), no_display_report);
    EXPECT_EQ(result.errors,
              "stars: no graphical display (too many open files: the limit is 5, which leaves 2 of "
              "the 6 a window needs)\n");
}

// Whether process `pid` has a socket open: its display check has begun.
bool has_a_socket(pid_t pid) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable);
        if (target.starts_with("socket:")) {
            return true;
        }
    }
    return false;
}

// The signals that process `pid` ignores (SigIgn of its status).
std::uint64_t ignored_signals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigIgn:")) {
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return 0;
}

// The processes whose environment names `home` as HOME: what the run started
// and left behind (the bus's dbus-launch and dbus-daemon take the program's
// environment); each as "pid name".
std::vector<std::string> processes_of_home(const std::string& home) {
    std::vector<std::string> found;
    const std::string wanted = "HOME=" + home;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream environ_file(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environ_file, variable, '\0')) {
            if (variable == wanted) {
                std::ifstream comm(entry.path() / "comm");
                std::string command;
                std::getline(comm, command);
                found.push_back((name + ' ') += command);
                break;
            }
        }
    }
    return found;
}

// On an X server without a session bus (a bare server, `ssh -X`, Xvfb), where
// the D-Bus library would start one for the display: none is started, the
// window comes as quickly as with the bus disabled, nothing is left running
// after "q" and nothing is written into the home. Ctrl-C from the first
// moment the display check runs until the window is there changes nothing:
// breaks are ignored from the first step of main.
TEST(StarsStartUp, WithoutASessionBusNoneIsStartedAndCtrlCNeverEndsTheStart) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!stars_test::on_path(tool)) {
            GTEST_SKIP() << "needs " << tool << ", which scripts/setup-debian installs";
        }
    }
    std::string why_not;
    const auto server = stars_test::XvfbServer::start(why_not, "640x480x24");
    ASSERT_NE(server, nullptr) << why_not;
    Sandbox s;
    const std::string home = std::filesystem::path(s.root()) / "home";
    std::vector<std::string> argv = {"/usr/bin/env", "-i", "-C", s.work()};
    for (const std::string& entry :
         own_environment(s, {"DISPLAY=" + server->display(), "STARS_DISPLAY=window"})) {
        argv.push_back(entry);
    }
    argv.push_back(stars_program);
    const Clock::time_point started = Clock::now();
    test_support::PtySession stars(
        argv, test_support::PtyOptions{.input = test_support::PtyOptions::Input::pipe});

    const auto deadline = started + 15s;
    while (!has_a_socket(stars.pid()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(has_a_socket(stars.pid())) << "no display check: " << stars.output();
    const std::uint64_t ignored = ignored_signals(stars.pid());
    EXPECT_NE(ignored & (1ULL << (SIGINT - 1)), 0U) << "SIGINT not ignored as the check runs";
    EXPECT_NE(ignored & (1ULL << (SIGPIPE - 1)), 0U) << "SIGPIPE not ignored as the check runs";
    std::optional<std::string> window;
    while (!window && Clock::now() < deadline) {
        stars.send_signal(SIGINT);
        const std::optional<std::string> found = stars_test::shell_output(
            "xdotool search --pid " + std::to_string(stars.pid()), server->environment(), 5s);
        if (found && !found->empty()) {
            window = found;
        }
        ASSERT_FALSE(stars.wait_exit(0ms).has_value())
            << "ended before its window (signal " << stars.exit_signal() << ")";
    }
    const auto took = Clock::now() - started;
    ASSERT_TRUE(window.has_value()) << stars.output();
    EXPECT_LT(took, 2500ms) << "the window took " << std::chrono::duration<double>(took).count()
                            << " s";

    stars.write_input("q");
    const std::optional<int> status = stars.wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_EQ(*status, 0);
    std::this_thread::sleep_for(200ms);  // a daemon's own start would have forked by now
    const std::vector<std::string> left = processes_of_home(home);
    EXPECT_EQ(left, std::vector<std::string>{}) << "left running";
    for (const std::string& process : left) {
        kill(std::stoi(process), SIGTERM);
    }
    EXPECT_FALSE(std::filesystem::exists(home + "/.dbus")) << "a bus's files in the home";
}

}  // namespace
