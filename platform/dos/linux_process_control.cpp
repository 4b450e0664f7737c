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

#include "common/dos_name.hpp"
#include "common/text.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/host_directory.hpp"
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

Result<std::string> doscmd_beside_launcher() {
    std::error_code error;
    const std::filesystem::path launcher = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return common::Error{ErrorNumber::illegal_function_call, "/proc/self/exe",
                             host_reason(error.value())};
    }
    return (launcher.parent_path() / "doscmd").string();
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
    if (!is_dos_form(interpreter_path)) {
        return InterpreterFile{std::string(interpreter_path), as_given};
    }
    Result<std::string> host = host_path_of(interpreter_path);
    if (host.ok()) {
        return InterpreterFile{std::move(host).value(), as_given};
    }
    if (names_system_interpreter(split_dos_path(interpreter_path))) {
        Result<std::string> doscmd = doscmd_beside_launcher();
        if (!doscmd.ok()) {
            return doscmd.failure();
        }
        const std::string& doscmd_path = doscmd.value();
        return InterpreterFile{doscmd_path, doscmd_path};
    }
    return common::Error{ErrorNumber::illegal_function_call, as_given, host.failure().reason};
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

// Whether the effective user may execute the file; errno tells why not.
bool may_be_executed(const std::string& host_path) {
    return ::faccessat(AT_FDCWD, host_path.c_str(), X_OK, AT_EACCESS) == 0;
}

// The program file at `host_path`, opened and its header read while the
// launcher is intact.
Result<ExaminedProgram> examine(std::string host_path) {
    const Descriptor fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.is_open()) {
        return open_failure(errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        // A directory or device is no program.
        return common::Error{ErrorNumber::path_file_access_error, "",
                             not_a_regular_file(status.st_mode)};
    }
    std::array<char, program_header_bytes> header{};
    const ReadOutcome read = read_fully(fd.get(), header);
    if (read.error != 0) {
        return failure_or(read.error, ErrorNumber::file_not_found);
    }
    if (read.bytes < header.size()) {
        return common::Error{
            ErrorNumber::file_not_found, "",
            "Too short for a program (under " + std::to_string(program_header_bytes) + " bytes)"};
    }
    if (!may_be_executed(host_path)) {
        return failure_or(errno, ErrorNumber::path_file_access_error);
    }
    return ExaminedProgram{std::move(host_path)};
}

}  // namespace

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

common::Failure LinuxProcessControl::run_interpreter(std::string_view interpreter_path,
                                                     std::string_view argument_text) {
    const Result<InterpreterFile> interpreter = interpreter_file(interpreter_path);
    if (!interpreter.ok()) {
        return interpreter.failure();
    }
    const std::string& host_path = interpreter.value().host_path;
    // The whole argument text is one argument; an empty one is none at all.
    std::vector<std::string> argv{host_path};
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
    const int refused = ::posix_spawn(&child, host_path.c_str(), nullptr, attributes.get(),
                                      argv_pointers.data(), environment_pointers.data());
    if (refused != 0) {
        return common::Error{
            refused == ENOMEM ? ErrorNumber::out_of_memory : ErrorNumber::illegal_function_call,
            interpreter.value().object, host_reason(refused)};
    }
    wait_for(child);
    return std::nullopt;
}

std::string LinuxProcessControl::object_of(std::string_view program_path,
                                           const Result<std::string>& host_path) const {
    if (host_path.ok()) {
        const std::string& host = host_path.value();
        if (current_ && host.starts_with(join_host_path(current_->host, ""))) {
            return host.substr(join_host_path(current_->host, "").size());
        }
        return host;
    }
    // Missing: as a file of that name would be made, and from the current
    // directory when the path leads through it.
    std::string_view rest = program_path.substr(common::drive_prefix(program_path) ? 2 : 0);
    if (current_) {
        const std::string prefix =
            "\\" + current_->dos_form + (current_->dos_form.empty() ? "" : "\\");
        if (common::upper_case(rest).starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
        }
    }
    std::string object;
    for (const char c : rest) {
        object += common::is_dos_separator(c) ? '/' : common::lower_case_byte(c);
    }
    return object;
}

Result<ExaminedProgram> LinuxProcessControl::examine_program(std::string_view program_path) {
    Result<std::string> host_path = program_host_path(program_path);
    const std::string object = object_of(program_path, host_path);
    if (!host_path.ok()) {
        return Result<ExaminedProgram>(host_path.failure()).about(object);
    }
    return examine(std::move(host_path).value()).about(object);
}

LoadFailed LinuxProcessControl::load_program(const ExaminedProgram& program) {
    std::vector<std::string> argv{program.host_path};
    argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    std::vector<std::string> environment = environment_copy();
    std::vector<char*> argv_pointers = pointers_to(argv);
    std::vector<char*> environment_pointers = pointers_to(environment);
    ::execve(program.host_path.c_str(), argv_pointers.data(), environment_pointers.data());
    const int refused = errno;
    switch (refused) {
        case ENOEXEC:
            return {LoadFailure::bad_format, host_reason(refused)};
        case E2BIG:
            return {LoadFailure::bad_environment, host_reason(refused)};
        case ENOMEM:
            return {LoadFailure::program_too_large, host_reason(refused)};
        default:
            return {LoadFailure::not_enough_memory, host_reason(refused)};
    }
}

}  // namespace platform::dos
