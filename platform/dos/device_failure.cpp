#include "platform/dos/device_failure.hpp"

#include <array>
#include <cerrno>

namespace platform::dos {

using common::ErrorNumber;

namespace {

struct DeviceFailure {
    int error_code;
    ErrorNumber number;
};

// Ordered as the failure kinds are tested: sharing and lock refusals first, then
// the write-protected medium, the missing unit, and the disk failures.
constexpr std::array device_failures{
    DeviceFailure{ETXTBSY, ErrorNumber::permission_denied},     // file in use: sharing violation
    DeviceFailure{ENOLCK, ErrorNumber::permission_denied},      // lock violation
    DeviceFailure{EDEADLK, ErrorNumber::permission_denied},     // lock violation
    DeviceFailure{EROFS, ErrorNumber::permission_denied},       // write-protected medium
    DeviceFailure{ENXIO, ErrorNumber::device_unavailable},      // unit not recognised
    DeviceFailure{ENODEV, ErrorNumber::device_unavailable},     // unit not recognised
    DeviceFailure{ENOMEDIUM, ErrorNumber::disk_not_ready},      // drive not ready
    DeviceFailure{EMEDIUMTYPE, ErrorNumber::disk_media_error},  // medium type not recognised
    DeviceFailure{EIO, ErrorNumber::device_io_error},           // disk read or write failure
    DeviceFailure{EUCLEAN, ErrorNumber::device_io_error},       // damaged file system structure
    DeviceFailure{ETIMEDOUT, ErrorNumber::device_timeout},      // character device not ready
};

}  // namespace

std::optional<ErrorNumber> device_failure_error(int error_code) {
    for (const DeviceFailure& failure : device_failures) {
        if (failure.error_code == error_code) {
            return failure.number;
        }
    }
    return std::nullopt;
}

}  // namespace platform::dos
