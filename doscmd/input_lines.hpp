// The command lines the interpreter reads when it is started without one: the
// bytes of its standard input, one line at a time. A line ends at LF, and a CR
// right before it is dropped. As in DOS, a line keeps at most its first 127
// characters; the rest of it is read and dropped, so that a line of any length
// costs the same memory.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "common/dos/line_reader.hpp"

namespace doscmd {

inline constexpr std::size_t command_line_limit = 127;

class InputLines {
  public:
    explicit InputLines(common::dos::ByteSource& source) : source_(source) {}

    // The next line; nothing at the end of the input (or on a read error). A
    // last line without a line end counts.
    std::optional<std::string> next();

  private:
    bool fill();

    common::dos::ByteSource& source_;
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace doscmd
