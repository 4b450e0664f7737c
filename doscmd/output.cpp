#include "doscmd/output.hpp"

#include <unistd.h>

#include <cerrno>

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
    std::string_view rest = buffer_;
    while (!rest.empty() && failure_ == 0) {
        const ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            failure_ = errno;
        } else if (written == 0) {
            failure_ = EIO;  // nothing taken and no reason given
        } else {
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    buffer_.clear();
}

}  // namespace doscmd
