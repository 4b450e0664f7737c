#include "platform/dos/posix_command_host.hpp"

#include <unistd.h>

#include "platform/dos/descriptor_text.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/posix_redirection.hpp"
#include "platform/dos/system_errors.hpp"
#include "platform/posix_io.hpp"

namespace platform::dos {

PosixCommandHost::PosixCommandHost()
    : output_(STDOUT_FILENO), error_(STDERR_FILENO), input_(STDIN_FILENO) {}

bool PosixCommandHost::input_is_terminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> PosixCommandHost::current_directory_dos_form() {
    common::Result<std::string> directory = platform::dos::current_directory_dos_form();
    if (!directory.ok()) {
        return std::nullopt;
    }
    return std::move(directory).value();
}

std::unique_ptr<RedirectionTarget> PosixCommandHost::open_redirection(std::string_view dos_path,
                                                                      bool append) {
    return open_redirection_target(dos_path, append);
}

std::optional<WriteFault> PosixCommandHost::HandleSink::write(std::string_view bytes) {
    return write_text(fd_, bytes);
}

common::Result<std::size_t> PosixCommandHost::HandleSource::read(std::span<char> into) {
    const ReadOutcome read = read_some(fd_, into);
    if (read.error != 0) {
        return failure_or(read.error, common::ErrorNumber::device_io_error);
    }
    return read.bytes;
}

}  // namespace platform::dos
