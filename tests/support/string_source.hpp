// A byte source over a string, handed out in chunks of at most `chunk` bytes,
// so that a reader's refills show.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "common/dos/line_reader.hpp"

namespace test_support {

class StringSource final : public common::dos::ByteSource {
  public:
    explicit StringSource(std::string bytes, std::size_t chunk = 4096)
        : bytes_(std::move(bytes)), chunk_(chunk) {}
    common::Result<std::size_t> read(std::span<char> into) override {
        const std::size_t count = std::min({into.size(), chunk_, bytes_.size() - at_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
        at_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace test_support
