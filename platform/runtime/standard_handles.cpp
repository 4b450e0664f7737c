#include "platform/runtime/standard_handles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

bool is_closed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void fill_closed_standard_handles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!is_closed(fd)) {
            continue;
        }
        // Not close-on-exec: these are the handles a started program inherits.
        const int access = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        int opened = ::open("/dev/null", access | O_NOCTTY);
        if (opened < 0) {
            opened = ::open("/", O_RDONLY | O_DIRECTORY);
        }
        // The lowest free number is `fd`, the ones below it being open by now;
        // anything else is moved there.
        if (opened >= 0 && opened != fd) {
            (void)::dup2(opened, fd);
            (void)::close(opened);
        }
    }
}

}  // namespace platform
