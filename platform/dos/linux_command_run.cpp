// The command run of LinuxProcessControl: the interpreter started as a child
// (vfork and execve) with the argument text, the marker of a command run in its
// environment and a mask that lets no other user write what it creates, and
// waited for while the launcher ignores the keyboard's interrupts; how it ended
// tells whether its listing can be one. An interpreter that is the launcher's
// own file is refused (5) before anything is started.
#include <signal.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/dos/dos_path.hpp"
#include "common/text.hpp"
#include "platform/dos/host_path.hpp"
#include "platform/dos/linux_process_control.hpp"
#include "platform/dos/system_errors.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Result;
using common::dos::DosPath;

namespace {

bool names_system_interpreter(const DosPath& path) {
    return path.drive == common::dos::dos_drive && path.from_root && path.components.size() == 1 &&
           common::equal_ignoring_case(path.components[0], "COMMAND.COM");
}

constexpr const char* own_program_link = "/proc/self/exe";

// The path that the launcher was started by, as its starter handed it to
// execve: the system keeps it for the process without /proc. Relative to the
// directory the launcher was started in, which it never leaves.
const char* started_path() {
    const auto path = ::getauxval(AT_EXECFN);
    if (path == 0) {
        return nullptr;
    }
    // The system hands the address over as a number.
    return reinterpret_cast<const char*>(path);  // NOLINT(performance-no-int-to-ptr)
}

// The launcher's own program file, from the link that the system keeps for it,
// or where /proc is not mounted (a container, a private mount namespace) the
// path it was started by.
Result<std::string> launcher_file() {
    std::string target(256, '\0');
    while (true) {
        const ssize_t length = ::readlink(own_program_link, target.data(), target.size());
        if (length < 0) {
            const int link_error = errno;
            if (const char* started = started_path()) {
                return std::string(started);
            }
            return common::Error{ErrorNumber::illegal_function_call, own_program_link,
                                 host_reason(link_error)};
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);  // perhaps cut short: read again with more room
    }
}

Result<std::string> doscmd_beside_launcher() {
    Result<std::string> launcher = launcher_file();
    if (!launcher.ok()) {
        return launcher.failure();
    }
    const std::string& path = launcher.value();
    return path.substr(0, path.rfind('/') + 1) + "doscmd";
}

// The interpreter's host file, and what a failure to start it names: "COMSPEC"
// and the path as the environment gives it, or the host file of doscmd when
// the system's "\COMMAND.COM" stood for it.
struct InterpreterFile {
    std::string host_path;
    std::string object;
};

Result<InterpreterFile> interpreter_file(std::string_view interpreter_path) {
    const std::string as_given =
        interpreter_path.empty() ? "COMSPEC" : "COMSPEC " + std::string(interpreter_path);
    if (interpreter_path.empty()) {
        return common::Error{ErrorNumber::illegal_function_call, as_given, host_reason(ENOENT)};
    }
    if (!common::dos::is_dos_form(interpreter_path)) {
        return InterpreterFile{std::string(interpreter_path), as_given};
    }
    Result<std::string> host = host_path_of(interpreter_path);
    if (host.ok()) {
        return InterpreterFile{std::move(host).value(), as_given};
    }
    if (names_system_interpreter(common::dos::split_dos_path(interpreter_path))) {
        Result<std::string> doscmd = doscmd_beside_launcher();
        if (!doscmd.ok()) {
            return doscmd.failure();
        }
        const std::string& doscmd_path = doscmd.value();
        return InterpreterFile{doscmd_path, doscmd_path};
    }
    return common::Error{ErrorNumber::illegal_function_call, as_given, host.failure().reason};
}

// Whether the host file is the running launcher's own program file, under any
// name (a link, a hard link, /proc/self/exe): the same device and inode. As its
// interpreter the launcher would start itself, and that one itself, without end.
// The launcher's file is known from /proc, or without it from the path it was
// started by.
bool is_launcher_itself(const std::string& host_path) {
    struct stat interpreter {};
    struct stat launcher {};
    if (::stat(host_path.c_str(), &interpreter) != 0) {
        return false;
    }
    const char* started = started_path();
    const bool known = ::stat(own_program_link, &launcher) == 0 ||
                       (started != nullptr && ::stat(started, &launcher) == 0);
    return known && interpreter.st_dev == launcher.st_dev && interpreter.st_ino == launcher.st_ino;
}

// The group and others may not write what the interpreter creates: the
// listing is read as the user's own file only when no other user could have
// written it (posix_dos_files.cpp), whatever the user's umask.
constexpr mode_t interpreter_mask_added = S_IWGRP | S_IWOTH;

// How the interpreter ended, when that makes its listing no listing: DOS's code
// for insufficient memory, or a signal, which may have cut the listing short.
common::Failure interpreter_end(int status, const std::string& object) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == common::dos::interpreter_out_of_memory_status) {
        return common::Error{ErrorNumber::out_of_memory, object,
                             "Ran out of memory (exit status " +
                                 std::to_string(common::dos::interpreter_out_of_memory_status) +
                                 ")"};
    }
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return common::Error{
            ErrorNumber::illegal_function_call, object,
            "Ended by signal " +
                (name == nullptr ? std::to_string(WTERMSIG(status)) : "SIG" + std::string(name))};
    }
    return std::nullopt;
}

// While the launcher waits, Ctrl-C and Ctrl-\ are meant for the interpreter: the
// launcher ignores them, as system() does, and the child gets the dispositions
// that were in force before.
class InterruptsIgnored {
  public:
    InterruptsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_interrupt_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
    }
    ~InterruptsIgnored() {
        sigaction(SIGINT, &saved_interrupt_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

    // Adds those of the two that were not ignored before to `signals`.
    void add_defaults_to(sigset_t& signals) const {
        if (saved_interrupt_.sa_handler != SIG_IGN) {
            sigaddset(&signals, SIGINT);
        }
        if (saved_quit_.sa_handler != SIG_IGN) {
            sigaddset(&signals, SIGQUIT);
        }
    }

  private:
    struct sigaction saved_interrupt_ {};
    struct sigaction saved_quit_ {};
};

// A child that could not be started: why, 0 when it was.
struct Started {
    pid_t child = -1;
    int error = 0;
};

// Starts the program at `path` as a child with vfork and execve: nothing of the
// launcher is copied, and the child does only what it must before execve. All
// signals stay blocked from before the vfork until the child's execve and the
// parent's return, so that no handler runs in the child while it still shares
// the launcher's memory. Handlers of the launcher's own are none left (the
// run-time handed them back before the command run), and execve sets caught
// signals back to the default anyway: so only the signals in `to_default`, the
// two that the wait ignores, need setting back. The child gets the signal mask
// that was in force before.
Started start_child(const char* path, char* const* argv, char* const* envp,
                    const sigset_t& to_default) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    const bool interrupt_to_default = sigismember(&to_default, SIGINT) == 1;
    const bool quit_to_default = sigismember(&to_default, SIGQUIT) == 1;
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    sigemptyset(&before);
    sigprocmask(SIG_SETMASK, &all, &before);
    // Written by the child, in the memory it shares with the launcher until its
    // execve or its end.
    volatile int exec_error = 0;
    // The analyser allows nothing but exec and _exit after vfork. The child here
    // makes three more system calls, which Linux allows there (glibc's own
    // posix_spawn makes them in the same state), and writes the one word that
    // tells the launcher why execve failed.
    // NOLINTBEGIN(clang-analyzer-security.insecureAPI.vfork,clang-analyzer-unix.Vfork)
    const pid_t child = ::vfork();
    if (child == 0) {
        if (interrupt_to_default) {
            sigaction(SIGINT, &default_action, nullptr);
        }
        if (quit_to_default) {
            sigaction(SIGQUIT, &default_action, nullptr);
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        ::execve(path, argv, envp);
        exec_error = errno;
        ::_exit(127);
    }
    // NOLINTEND(clang-analyzer-security.insecureAPI.vfork,clang-analyzer-unix.Vfork)
    const int fork_error = child < 0 ? errno : 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fork_error != 0) {
        return {-1, fork_error};
    }
    if (exec_error != 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return {-1, exec_error};
    }
    return {child, 0};
}

// The child's status once it has ended.
int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

common::Failure LinuxProcessControl::run_interpreter(std::string_view interpreter_path,
                                                     std::string_view argument_text) {
    const Result<InterpreterFile> interpreter = interpreter_file(interpreter_path);
    if (!interpreter.ok()) {
        return interpreter.failure();
    }
    const std::string& host_path = interpreter.value().host_path;
    if (is_launcher_itself(host_path)) {
        return common::Error{ErrorNumber::illegal_function_call, interpreter.value().object,
                             "Is the launcher itself (it would start itself without end)"};
    }
    // The whole argument text is one argument; an empty one is none at all.
    std::vector<std::string> argv{host_path};
    if (!argument_text.empty()) {
        argv.emplace_back(argument_text);
    }
    std::vector<std::string> environment = environment_copy();
    environment.emplace_back(common::dos::command_run_marker);
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> environment_pointers = pointers_to(environment);

    // The run-time has handed its other signal changes back before this call, so
    // the child inherits them as they were; only the two ignored while waiting
    // must be set back for it.
    const InterruptsIgnored while_waiting;
    sigset_t defaults;
    sigemptyset(&defaults);
    while_waiting.add_defaults_to(defaults);
    // The child takes the mask it was started with; the launcher's own is put
    // back at once. Setting the added bits first tells the mask in force, and
    // with the usual 022 that is all the child needs and nothing is put back.
    const mode_t mask = ::umask(interpreter_mask_added);
    const mode_t child_mask = mask | interpreter_mask_added;
    if (child_mask != interpreter_mask_added) {
        ::umask(child_mask);
    }
    const Started started =
        start_child(host_path.c_str(), argv_pointers.data(), environment_pointers.data(), defaults);
    if (mask != child_mask) {
        ::umask(mask);
    }
    // Whatever the interpreter does in the working directory, the launcher's
    // next look-up there reads it anew.
    if (entries_ != nullptr) {
        entries_->forget();
    }
    if (started.error != 0) {
        return common::Error{started.error == ENOMEM ? ErrorNumber::out_of_memory
                                                     : ErrorNumber::illegal_function_call,
                             interpreter.value().object, host_reason(started.error)};
    }
    // The DOS form of the current directory, which the program start needs,
    // is worked out while the interpreter runs: its DIR reads every directory
    // above this one for its heading too, and side by side the two walks cost
    // the start the time of one. The interpreter's listing lies inside the
    // directory and changes none of the names on the way to it.
    (void)current_directory(common::dos::dos_drive);
    return interpreter_end(wait_for(started.child), interpreter.value().object);
}

}  // namespace platform::dos
