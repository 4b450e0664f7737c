#include "platform/runtime/posix_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// `read_once(into)` until `into` is full, the input ends or a read fails.
template <typename ReadOnce>
ReadOutcome read_until_full(std::span<char> into, ReadOnce read_once) {
    ReadOutcome outcome;
    while (outcome.bytes < into.size()) {
        const ssize_t got = read_once(into.subspan(outcome.bytes), outcome.bytes);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            outcome.error = errno;
            return outcome;
        }
        if (got == 0) {
            return outcome;
        }
        outcome.bytes += static_cast<std::size_t>(got);
    }
    return outcome;
}

}  // namespace

ReadOutcome read_some(int fd, std::span<char> into) {
    while (true) {
        const ssize_t got = ::read(fd, into.data(), into.size());
        if (got >= 0) {
            return ReadOutcome{static_cast<std::size_t>(got), 0};
        }
        if (errno != EINTR) {
            return ReadOutcome{0, errno};
        }
    }
}

ReadOutcome read_fully(int fd, std::span<char> into) {
    return read_until_full(into, [fd](std::span<char> rest, std::size_t /*have*/) {
        return ::read(fd, rest.data(), rest.size());
    });
}

ReadOutcome read_fully_at(int fd, std::span<char> into, std::int64_t offset) {
    return read_until_full(into, [fd, offset](std::span<char> rest, std::size_t have) {
        return ::pread(fd, rest.data(), rest.size(),
                       static_cast<off_t>(offset) + static_cast<off_t>(have));
    });
}

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int write_all_by(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written == 0) {
            return EIO;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return ETIMEDOUT;
        }
        pollfd output{fd, POLLOUT, 0};
        (void)::poll(&output, 1, static_cast<int>(left.count()));
    }
    return 0;
}

}  // namespace platform
