#include "doscmd/output.hpp"

#include "platform/posix_io.hpp"

namespace doscmd {

void Output::write(std::string_view text) {
    if (failure_ != 0 || fd_ == discarded) {
        return;
    }
    buffer_ += text;
    if (buffer_.size() >= flush_bytes) {
        flush();
    }
}

void Output::flush() {
    if (failure_ == 0) {
        failure_ = platform::write_all(fd_, buffer_);
    }
    buffer_.clear();
}

}  // namespace doscmd
