// How the errno of a failed system call becomes an error number. A device failure
// (common/device_failure.hpp) always wins; otherwise the operation names its own.
#pragma once

#include "common/error_number.hpp"

namespace platform::dos {

// The device failure of `error_code`, else `otherwise`.
common::ErrorNumber failure_or(int error_code, common::ErrorNumber otherwise);

// A file or directory that could not be opened: refused access 75, no free
// handle 67, anything else (no such file or directory) 53.
common::ErrorNumber open_failure(int error_code);

// Access refused in the ways a read-only file or medium refuses it.
bool is_access_refusal(int error_code);

}  // namespace platform::dos
