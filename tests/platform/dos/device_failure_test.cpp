#include "platform/dos/device_failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using common::ErrorNumber;

TEST(DeviceFailure, TranslatesTheErrnoOfAFailedOperation) {
    struct Case {
        const char* name;
        int error_code;
        std::optional<ErrorNumber> want;
    };
    const Case table[] = {
        {"write-protected medium", EROFS, ErrorNumber::permission_denied},
        {"sharing violation", ETXTBSY, ErrorNumber::permission_denied},
        {"lock violation", ENOLCK, ErrorNumber::permission_denied},
        {"lock deadlock", EDEADLK, ErrorNumber::permission_denied},
        {"unit not recognised", ENXIO, ErrorNumber::device_unavailable},
        {"no such device", ENODEV, ErrorNumber::device_unavailable},
        {"drive not ready", ENOMEDIUM, ErrorNumber::disk_not_ready},
        {"medium type", EMEDIUMTYPE, ErrorNumber::disk_media_error},
        {"read or write failure", EIO, ErrorNumber::device_io_error},
        {"damaged structure", EUCLEAN, ErrorNumber::device_io_error},
        {"character device not ready", ETIMEDOUT, ErrorNumber::device_timeout},
        // Not device failures: the operation names its own error.
        {"missing file", ENOENT, std::nullopt},
        {"access refused", EACCES, std::nullopt},
        {"no free handle", EMFILE, std::nullopt},
        {"no error", 0, std::nullopt},
    };
    for (const Case& c : table) {
        EXPECT_EQ(platform::dos::device_failure_error(c.error_code), c.want) << c.name;
    }
}

}  // namespace
