// One open file descriptor, closed when its owner goes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::dos {

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
};

// A file opened while a standard handle is closed would take that handle's
// number, and the console text of a fatal error report would then be written
// into it: a saved-state file could be overwritten. The programs' own files
// are kept above the standard handles, close-on-exec. On failure errno tells
// why.
inline Descriptor above_standard_handles(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) {
        return Descriptor(fd);
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int moved_errno = errno;
    ::close(fd);
    errno = moved_errno;
    return Descriptor(moved);
}

}  // namespace platform::dos
