// Text that a program prints on standard output before its run-time starts, the
// answers to --help and --version: unlike the console's output, a write that
// fails is told, so that the exit status can say so.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte to standard output; false when a write failed.
bool print_to_standard_output(std::string_view text);

}  // namespace platform
