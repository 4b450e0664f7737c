#include "platform/dos/system_errors.hpp"

#include <cerrno>

#include "platform/dos/device_failure.hpp"

namespace platform::dos {

using common::ErrorNumber;

ErrorNumber failure_or(int error_code, ErrorNumber otherwise) {
    return device_failure_error(error_code).value_or(otherwise);
}

ErrorNumber open_failure(int error_code) {
    switch (error_code) {
        case EACCES:
        case EPERM:
        case EISDIR:
            return failure_or(error_code, ErrorNumber::path_file_access_error);
        case EMFILE:
        case ENFILE:
            return ErrorNumber::too_many_files;
        default:
            return failure_or(error_code, ErrorNumber::file_not_found);
    }
}

bool is_access_refusal(int error_code) {
    return error_code == EACCES || error_code == EPERM || error_code == EROFS ||
           error_code == ETXTBSY;
}

}  // namespace platform::dos
