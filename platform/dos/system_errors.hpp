// How the errno of a failed system call becomes a failure: the error number (a
// device failure, device_failure.hpp, always wins; otherwise the operation names
// its own) and the host's reason, which the line on standard error shows.
#pragma once

#include <string>

#include "common/result.hpp"

namespace platform::dos {

// The C library's words for `error_code` ("No such file or directory"), in the
// C locale, as the programs never set another.
std::string host_reason(int error_code);

// The device failure of `error_code`, else `otherwise`; with the host's reason.
common::Error failure_or(int error_code, common::ErrorNumber otherwise);

// A file or directory that could not be opened: refused access 75, no free
// handle 67, anything else (no such file or directory) 53; with the host's reason.
common::Error open_failure(int error_code);

// Access refused in the ways a read-only file or medium refuses it.
bool is_access_refusal(int error_code);

// The reason a directory entry of type `mode` (st_mode) is no regular file:
// "Is a directory", "Is a symbolic link", "Is a FIFO", ...
std::string not_a_regular_file(unsigned mode);

}  // namespace platform::dos
