#include "doscmd/input_lines.hpp"

namespace doscmd {

std::optional<std::string> InputLines::next() {
    // One character more than a line keeps: it may be the CR before the LF.
    constexpr std::size_t held = command_line_limit + 1;
    std::string line;
    bool cut = false;  // characters beyond `held` came and were dropped
    while (true) {
        if (next_ == filled_ && !fill()) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        const char c = buffer_[next_++];
        if (c == '\n') {
            if (!cut && !line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            break;
        }
        if (line.size() < held) {
            line += c;
        } else {
            cut = true;
        }
    }
    if (line.size() > command_line_limit) {
        line.resize(command_line_limit);
    }
    return line;
}

bool InputLines::fill() {
    const common::Result<std::size_t> read = source_.read(buffer_);
    next_ = 0;
    filled_ = read.ok() ? read.value() : 0;
    return filled_ > 0;
}

}  // namespace doscmd
