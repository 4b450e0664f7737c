// Text written to a descriptor, a failure told as the command interpreter tells
// it (command_host.hpp).
#pragma once

#include <optional>
#include <string_view>

#include "platform/dos/command_host.hpp"

namespace platform::dos {

// Writes every byte to `fd`; the fault when a write failed.
std::optional<WriteFault> write_text(int fd, std::string_view bytes);

}  // namespace platform::dos
