#include "platform/dos/system_errors.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/device_failure.hpp"

namespace platform::dos {

using common::Error;
using common::ErrorNumber;

std::string host_reason(int error_code) {
    // The GNU strerror_r, which may answer with a text of its own instead of the buffer.
    char buffer[128] = {};
    return ::strerror_r(error_code, buffer, sizeof buffer);
}

Error failure_or(int error_code, ErrorNumber otherwise) {
    return {device_failure_error(error_code).value_or(otherwise), "", host_reason(error_code)};
}

Error open_failure(int error_code) {
    switch (error_code) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return failure_or(error_code, ErrorNumber::path_file_access_error);
        case EMFILE:
        case ENFILE:
            return {ErrorNumber::too_many_files, "", host_reason(error_code)};
        default:
            return failure_or(error_code, ErrorNumber::file_not_found);
    }
}

bool is_access_refusal(int error_code) {
    return error_code == EACCES || error_code == EPERM || error_code == EROFS ||
           error_code == ETXTBSY;
}

std::string not_a_regular_file(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFDIR:
            return host_reason(EISDIR);
        case S_IFLNK:
            return "Is a symbolic link";
        case S_IFIFO:
            return "Is a FIFO";
        case S_IFSOCK:
            return "Is a socket";
        case S_IFCHR:
        case S_IFBLK:
            return "Is a device";
        default:
            return "Is not a regular file";
    }
}

}  // namespace platform::dos
