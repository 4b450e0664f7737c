/*
 * Swaps descriptor 2 for a memory file and keeps a copy of the old one in found_, which doubles as
 * the state: -1 means nothing is captured, so text() is empty and the destructor does nothing.
 */
#include "platform/window/standard_error_capture.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

int new_memory_file() {
    return memfd_create("stars-library-messages", MFD_CLOEXEC);
}

std::string memory_file_text(int fd) {
    std::string text;
    std::array<char, 4096> buffer{};
    while (true) {
        // Reading at an explicit offset leaves the file position alone; writers share it, and
        // their next line must still land at the end.
        const ssize_t got =
            pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(text.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

StandardErrorCapture::StandardErrorCapture() {
    const int memory = new_memory_file();
    if (memory < 0) {
        return;
    }
    found_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (found_ < 0 || dup2(memory, STDERR_FILENO) < 0) {
        if (found_ >= 0) {
            close(found_);
            found_ = -1;
        }
    }
    // Descriptor 2 now holds the file open by itself.
    close(memory);
}

StandardErrorCapture::~StandardErrorCapture() {
    if (found_ >= 0) {
        (void)dup2(found_, STDERR_FILENO);
        close(found_);
    }
}

std::string StandardErrorCapture::text() const {
    return found_ >= 0 ? memory_file_text(STDERR_FILENO) : std::string();
}

}  // namespace platform
