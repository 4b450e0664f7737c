// The place that ">" or ">>" names, opened before the command runs: a regular
// file the interpreter may write, or one of the DOS devices NUL and CON. Any
// other target (a FIFO, a socket, a device node, a directory, a symbolic link,
// a read-only file, the ports PRN, AUX, COMn, LPTn) cannot be opened, which the
// interpreter reports as "File creation error".
#pragma once

#include <sys/types.h>

#include <optional>

#include "doscmd/command_line.hpp"
#include "platform/dos/descriptor.hpp"

namespace doscmd {

class RedirectionTarget {
  public:
    enum class Kind { file, nowhere, console };

    // Nothing when the target cannot be opened.
    static std::optional<RedirectionTarget> open(const Redirection& redirection);

    // The descriptor the command's output goes to (Output::discarded for NUL).
    [[nodiscard]] int output_fd() const;
    [[nodiscard]] Kind kind() const { return kind_; }

    // After a write into the file failed: the file as it was found, empty after
    // ">" (it was emptied before the command ran), its former length after ">>".
    void undo_writes() const;

  private:
    RedirectionTarget(Kind kind, platform::dos::Descriptor file, off_t length_found)
        : kind_(kind), file_(std::move(file)), length_found_(length_found) {}

    Kind kind_;
    platform::dos::Descriptor file_;
    off_t length_found_ = 0;
};

}  // namespace doscmd
