// The redirection targets of command_host.hpp on the host. Only a regular file
// the interpreter may write is opened, or made when no entry bears the name;
// any other target (a FIFO, a socket, a device node, a directory, a symbolic
// link, a read-only file, the ports PRN, AUX, COMn, LPTn) cannot be opened, and
// is never opened at all, so that opening it has no effect of its own. A file
// is emptied for ">" only after these checks.
#pragma once

#include <memory>
#include <string_view>

#include "platform/dos/command_host.hpp"

namespace platform::dos {

// The target that `dos_path` names, for ">" or, with `append`, ">>"; nothing
// when it cannot be opened.
std::unique_ptr<RedirectionTarget> open_redirection_target(std::string_view dos_path, bool append);

}  // namespace platform::dos
