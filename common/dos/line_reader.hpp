// Line input over any source of bytes, with the line rules of DOS text files
// (dos_files.hpp). The bytes are read in chunks of a fixed size, and a line keeps
// only the characters its reader asks for, so memory never grows with the length
// of a line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "common/dos/dos_files.hpp"

namespace common::dos {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `into.size()` bytes; 0 at the physical end.
    virtual common::Result<std::size_t> read(std::span<char> into) = 0;
};

class LineReader final : public LineInput {
  public:
    static constexpr std::size_t default_chunk_bytes = std::size_t{32} * 1024;

    explicit LineReader(std::unique_ptr<ByteSource> source,
                        std::size_t chunk_bytes = default_chunk_bytes);

    common::Result<common::Text> read_line(std::size_t columns_kept) override;
    common::Result<bool> at_end() override;

  private:
    common::Failure fill();
    // The next byte without consuming it; nothing at the physical end.
    common::Result<std::optional<char>> peek();

    std::unique_ptr<ByteSource> source_;
    // Not filled beforehand: a short file touches only the part it fills.
    std::size_t chunk_bytes_;
    std::unique_ptr<char[]> chunk_;
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool physical_end_ = false;
};

}  // namespace common::dos
