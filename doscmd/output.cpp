#include "doscmd/output.hpp"

namespace doscmd {

void Output::write(std::string_view text) {
    if (failure_) {
        return;
    }
    buffer_ += text;
    if (buffer_.size() >= flush_bytes) {
        flush();
    }
}

void Output::flush() {
    if (!failure_ && !buffer_.empty()) {
        failure_ = sink_.write(buffer_);
    }
    buffer_.clear();
}

}  // namespace doscmd
