// Reads and writes on descriptors, each call made again when a signal
// interrupted it (EINTR), so that a handled signal never looks like a failure.
// Shared by every group of services.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// What a read gave: the bytes read (0 at the end of the input), and the errno
// of the read that failed, 0 when none did.
struct ReadOutcome {
    std::size_t bytes = 0;
    int error = 0;
};

// One read of up to `into.size()` bytes.
ReadOutcome read_some(int fd, std::span<char> into);

// Reads until `into` is full, the input ends or a read fails: fewer bytes
// without an error only at the end.
ReadOutcome read_fully(int fd, std::span<char> into);

// The same from the file position `offset` (pread), leaving the descriptor's
// own position where it is.
ReadOutcome read_fully_at(int fd, std::span<char> into, std::int64_t offset);

// Writes every byte: 0, or the errno of the write that failed (EIO for a write
// that took nothing and gave no reason).
int write_all(int fd, std::string_view bytes);

// The same, waiting with poll whenever the descriptor takes no more (EAGAIN:
// it does not block), but never past `deadline`: ETIMEDOUT then, with part of
// the bytes written. Only calls that a signal handler may make.
int write_all_by(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
