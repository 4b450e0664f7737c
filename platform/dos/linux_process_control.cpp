#include "platform/dos/linux_process_control.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/text.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/system_errors.hpp"
#include "platform/posix_io.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Result;

namespace {

constexpr std::size_t program_header_bytes = 28;

// argv or envp for the system: pointers into `strings`, closed by a null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> environment_copy() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

bool names_system_interpreter(const DosPath& path) {
    return path.drive == dos_drive && path.from_root && path.components.size() == 1 &&
           common::upper_case(path.components[0]) == "COMMAND.COM";
}

std::optional<std::string> doscmd_beside_launcher() {
    std::error_code error;
    const std::filesystem::path launcher = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return (launcher.parent_path() / "doscmd").string();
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

class SpawnAttributes {
  public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    void reset_to_default(const sigset_t& signals) {
        posix_spawnattr_setsigdefault(&attributes_, &signals);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

void wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

bool is_regular_file(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool may_be_executed(const std::string& host_path) {
    return ::faccessat(AT_FDCWD, host_path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

std::optional<std::string> interpreter_host_path(std::string_view interpreter_path) {
    if (interpreter_path.empty()) {
        return std::nullopt;
    }
    if (!is_dos_form(interpreter_path)) {
        return std::string(interpreter_path);
    }
    Result<std::string> host = host_path_of(interpreter_path);
    if (host.ok()) {
        return std::move(host).value();
    }
    if (names_system_interpreter(split_dos_path(interpreter_path))) {
        return doscmd_beside_launcher();
    }
    return std::nullopt;
}

LinuxProcessControl::LinuxProcessControl(std::span<char* const> arguments) {
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != nullptr; ++i) {
        arguments_.emplace_back(arguments[i]);
    }
}

std::vector<common::Text> LinuxProcessControl::environment() {
    return environment_copy();
}

std::optional<common::Text> LinuxProcessControl::current_directory(char drive) {
    if (drive != dos_drive) {
        return std::nullopt;
    }
    Result<std::string> host = current_host_directory();
    if (!host.ok()) {
        return std::nullopt;
    }
    Result<std::string> dos_form = dos_form_of_directory(host.value());
    if (!dos_form.ok()) {
        return std::nullopt;
    }
    current_ = CurrentDirectory{dos_form.value(), std::move(host).value()};
    return std::move(dos_form).value();
}

Result<std::string> LinuxProcessControl::program_host_path(std::string_view program_path) const {
    if (current_) {
        std::string prefix = std::string(1, dos_drive) + ":\\" + current_->dos_form;
        if (!current_->dos_form.empty()) {
            prefix += '\\';
        }
        if (common::upper_case(program_path).starts_with(prefix)) {
            return host_path_from(current_->host, program_path.substr(prefix.size()));
        }
    }
    return host_path_of(program_path);
}

InterpreterRun LinuxProcessControl::run_interpreter(std::string_view interpreter_path,
                                                    std::string_view argument_text) {
    std::optional<std::string> host_path = interpreter_host_path(interpreter_path);
    if (!host_path) {
        return InterpreterRun::not_started;
    }
    // The whole argument text is one argument; an empty one is none at all.
    std::vector<std::string> argv{*host_path};
    if (!argument_text.empty()) {
        argv.emplace_back(argument_text);
    }
    std::vector<std::string> environment = environment_copy();
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> environment_pointers = pointers_to(environment);

    // The run-time has handed its other signal changes back before this call, so
    // the child inherits them as they were; only the two ignored while waiting
    // must be set back for it.
    const InterruptsIgnored while_waiting;
    sigset_t defaults;
    sigemptyset(&defaults);
    while_waiting.add_defaults_to(defaults);
    SpawnAttributes attributes;
    attributes.reset_to_default(defaults);

    pid_t child = 0;
    const int refused = ::posix_spawn(&child, host_path->c_str(), nullptr, attributes.get(),
                                      argv_pointers.data(), environment_pointers.data());
    if (refused != 0) {
        return refused == ENOMEM ? InterpreterRun::refused_for_memory : InterpreterRun::not_started;
    }
    wait_for(child);
    return InterpreterRun::completed;
}

Result<ExaminedProgram> LinuxProcessControl::examine_program(std::string_view program_path) {
    Result<std::string> host_path = program_host_path(program_path);
    if (!host_path.ok()) {
        return host_path.error();
    }
    const Descriptor fd(
        ::open(host_path.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.is_open()) {
        return open_failure(errno);
    }
    if (!is_regular_file(fd.get())) {
        return ErrorNumber::path_file_access_error;  // a directory or device is no program
    }
    std::array<char, program_header_bytes> header{};
    const ReadOutcome read = read_fully(fd.get(), header);
    if (read.error != 0) {
        return failure_or(read.error, ErrorNumber::file_not_found);
    }
    if (read.bytes < header.size()) {
        return ErrorNumber::file_not_found;  // shorter than a program header
    }
    if (!may_be_executed(host_path.value())) {
        return ErrorNumber::path_file_access_error;
    }
    return ExaminedProgram{std::move(host_path).value()};
}

LoadFailure LinuxProcessControl::load_program(const ExaminedProgram& program) {
    std::vector<std::string> argv{program.host_path};
    argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    std::vector<std::string> environment = environment_copy();
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> environment_pointers = pointers_to(environment);
    ::execve(program.host_path.c_str(), argv_pointers.data(), environment_pointers.data());
    switch (errno) {
        case ENOEXEC:
            return LoadFailure::bad_format;
        case E2BIG:
            return LoadFailure::bad_environment;
        case ENOMEM:
            return LoadFailure::program_too_large;
        default:
            return LoadFailure::not_enough_memory;
    }
}

}  // namespace platform::dos
