// The program start of LinuxProcessControl: the program file found from the
// current directory, examined while the launcher is intact, then loaded in the
// launcher's place with execve.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/dos/dos_path.hpp"
#include "common/text.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/host_path.hpp"
#include "platform/dos/linux_process_control.hpp"
#include "platform/dos/system_errors.hpp"
#include "platform/runtime/posix_io.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Result;
using common::dos::ExaminedProgram;
using common::dos::LoadFailed;
using common::dos::LoadFailure;

namespace {

constexpr std::size_t program_header_bytes = 28;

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

// Whether `path` begins with `prefix`, letter case ignored.
bool begins_with(std::string_view path, std::string_view prefix) {
    return common::equal_ignoring_case(path.substr(0, prefix.size()), prefix);
}

}  // namespace

Result<std::string> LinuxProcessControl::program_host_path(std::string_view program_path) const {
    if (current_) {
        const std::string prefix =
            std::string(1, common::dos::dos_drive) + ":" + current_->path_prefix();
        if (begins_with(program_path, prefix)) {
            return host_path_from(current_->host, program_path.substr(prefix.size()), entries_);
        }
    }
    return host_path_of(program_path);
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
    std::string_view rest = program_path.substr(common::dos::drive_prefix(program_path) ? 2 : 0);
    if (current_) {
        const std::string prefix = current_->path_prefix();
        if (begins_with(rest, prefix)) {
            rest.remove_prefix(prefix.size());
        }
    }
    std::string object;
    for (const char c : rest) {
        object += common::dos::is_dos_separator(c) ? '/' : common::lower_case_byte(c);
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
