// Device failures: a medium that is write-protected or not ready, a unit that is
// not there, a read or write that the hardware could not do. On this system they
// arrive as the errno of the failed operation. They never prompt the user: the
// operation is abandoned and a fatal error is raised with the number chosen here.
#pragma once

#include <optional>

#include "common/error_number.hpp"

namespace platform::dos {

// The error number of a device failure, or nothing when `error_code` is not a
// device failure (the operation then names its own error, for example 53 for a
// missing file).
std::optional<common::ErrorNumber> device_failure_error(int error_code);

}  // namespace platform::dos
