#include "platform/runtime/standard_output.hpp"

#include <unistd.h>

#include "platform/runtime/posix_io.hpp"

namespace platform {

bool print_to_standard_output(std::string_view text) {
    return write_all(STDOUT_FILENO, text) == 0;
}

}  // namespace platform
