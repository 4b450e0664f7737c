#include "common/messages.hpp"

#include <array>
#include <utility>

namespace common {

namespace {

struct Row {
    ErrorNumber number;
    std::string_view text;
};

constexpr std::array message_table{
    Row{ErrorNumber::illegal_function_call, "Illegal function call"},
    Row{ErrorNumber::overflow, "Overflow"},
    Row{ErrorNumber::out_of_memory, "Out of memory"},
    Row{ErrorNumber::division_by_zero, "Division by zero"},
    Row{ErrorNumber::device_timeout, "Device timeout"},
    Row{ErrorNumber::device_fault, "Device fault"},
    Row{ErrorNumber::out_of_paper, "Out of paper"},
    Row{ErrorNumber::file_not_found, "File not found"},
    Row{ErrorNumber::device_io_error, "Device I/O error"},
    Row{ErrorNumber::input_past_end_of_file, "Input past end of file"},
    Row{ErrorNumber::bad_file_name, "Bad file name"},
    Row{ErrorNumber::too_many_files, "Too many files"},
    Row{ErrorNumber::device_unavailable, "Device unavailable"},
    Row{ErrorNumber::permission_denied, "Permission denied"},
    Row{ErrorNumber::disk_not_ready, "Disk not ready"},
    Row{ErrorNumber::disk_media_error, "Disk-media error"},
    Row{ErrorNumber::path_file_access_error, "Path/File access error"},
    Row{ErrorNumber::unprintable_error, "Unprintable error"},
};

}  // namespace

std::string_view message_text(ErrorNumber number) {
    for (const Row& row : message_table) {
        if (row.number == number) {
            return row.text;
        }
    }
    return message_text(ErrorNumber::unprintable_error);
}

}  // namespace common
