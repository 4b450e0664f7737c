// Bytes read from a file descriptor, as the line reader and the interpreter's
// command lines take them (common/dos/line_reader.hpp). A failed read is a
// device failure, else error 57, with the host's reason.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "common/dos/line_reader.hpp"
#include "platform/dos/descriptor.hpp"

namespace platform::dos {

class DescriptorSource final : public common::dos::ByteSource {
  public:
    // Reads a descriptor that someone else owns and closes (standard input).
    explicit DescriptorSource(int borrowed_fd) : fd_(borrowed_fd) {}
    // Reads a descriptor of its own, closed when the source goes.
    explicit DescriptorSource(Descriptor owned) : owned_(std::move(owned)), fd_(owned_.get()) {}

    common::Result<std::size_t> read(std::span<char> into) override;

  private:
    Descriptor owned_;
    int fd_;
};

}  // namespace platform::dos
