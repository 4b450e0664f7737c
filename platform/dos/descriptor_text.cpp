#include "platform/dos/descriptor_text.hpp"

#include <cerrno>

#include "platform/posix_io.hpp"

namespace platform::dos {

std::optional<WriteFault> write_text(int fd, std::string_view bytes) {
    switch (write_all(fd, bytes)) {
        case 0:
            return std::nullopt;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return WriteFault::disk_full;
        default:
            return WriteFault::device;
    }
}

}  // namespace platform::dos
