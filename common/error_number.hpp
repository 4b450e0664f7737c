// Error numbers of the fatal error report. Only the numbers that an operation of
// either program can raise have a name; any other value is still an ErrorNumber
// and is reported as "Unprintable error".
#pragma once

#include <cstdint>

namespace common {

enum class ErrorNumber : std::uint8_t {
    none = 0,
    illegal_function_call = 5,
    overflow = 6,
    out_of_memory = 7,
    division_by_zero = 11,
    device_timeout = 24,
    device_fault = 25,
    out_of_paper = 27,
    file_not_found = 53,
    device_io_error = 57,
    input_past_end_of_file = 62,
    bad_file_name = 64,
    too_many_files = 67,
    device_unavailable = 68,
    permission_denied = 70,
    disk_not_ready = 71,
    disk_media_error = 72,
    path_file_access_error = 75,
    unprintable_error = 255,
};

}  // namespace common
