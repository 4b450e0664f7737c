#include "common/dos/line_reader.hpp"

#include <algorithm>
#include <array>

namespace common::dos {

using common::ErrorNumber;
using common::Failure;
using common::Result;

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char ctrl_z = '\x1A';

constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(carriage_return)] = true;
    table[static_cast<unsigned char>(line_feed)] = true;
    table[0] = true;
    table[static_cast<unsigned char>(ctrl_z)] = true;
    return table;
}();

const char* next_special(const char* begin, const char* end) {
    return std::find_if(begin, end,
                        [](char c) { return special_bytes[static_cast<unsigned char>(c)]; });
}

void keep(common::Text& line, const char* begin, const char* end, std::size_t columns_kept) {
    if (line.size() < columns_kept) {
        const auto room = columns_kept - line.size();
        line.append(begin, std::min(room, static_cast<std::size_t>(end - begin)));
    }
}

}  // namespace

LineReader::LineReader(std::unique_ptr<ByteSource> source, std::size_t chunk_bytes)
    : source_(std::move(source)),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      chunk_(std::make_unique_for_overwrite<char[]>(chunk_bytes_)) {}

Failure LineReader::fill() {
    next_ = 0;
    filled_ = 0;
    const Result<std::size_t> got = source_->read(std::span(chunk_.get(), chunk_bytes_));
    if (!got.ok()) {
        return got.failure();
    }
    filled_ = got.value();
    physical_end_ = filled_ == 0;
    return std::nullopt;
}

Result<std::optional<char>> LineReader::peek() {
    if (next_ == filled_ && !physical_end_) {
        if (const Failure failure = fill()) {
            return *failure;
        }
    }
    if (next_ == filled_) {
        return std::optional<char>();
    }
    return std::optional<char>(chunk_[next_]);
}

Result<bool> LineReader::at_end() {
    const Result<std::optional<char>> next = peek();
    if (!next.ok()) {
        return next.failure();
    }
    return !next.value() || *next.value() == ctrl_z;
}

Result<common::Text> LineReader::read_line(std::size_t columns_kept) {
    const Result<bool> nothing_left = at_end();
    if (!nothing_left.ok()) {
        return nothing_left.failure();
    }
    if (nothing_left.value()) {
        return ErrorNumber::input_past_end_of_file;
    }
    common::Text line;
    bool after_line_feed = false;  // the byte before is an LF kept in the line
    while (true) {
        const Result<std::optional<char>> next = peek();
        if (!next.ok()) {
            return next.failure();
        }
        if (!next.value() || *next.value() == ctrl_z) {
            return line;  // the physical end or a Ctrl-Z, which stays unread
        }
        const char* begin = chunk_.get() + next_;
        const char* special = next_special(begin, chunk_.get() + filled_);
        if (special != begin) {
            keep(line, begin, special, columns_kept);
            next_ += static_cast<std::size_t>(special - begin);
            after_line_feed = false;
            continue;
        }
        const char c = *special;
        ++next_;
        if (c == '\0') {
            after_line_feed = false;
        } else if (c == line_feed || after_line_feed) {
            keep(line, special, special + 1, columns_kept);
            after_line_feed = c == line_feed;
        } else {
            // A carriage return that ends the line takes an LF right after it along.
            const Result<std::optional<char>> after = peek();
            if (!after.ok()) {
                return after.failure();
            }
            if (after.value() && *after.value() == line_feed) {
                ++next_;
            }
            return line;
        }
    }
}

}  // namespace common::dos
