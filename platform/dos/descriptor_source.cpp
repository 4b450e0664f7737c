#include "platform/dos/descriptor_source.hpp"

#include "platform/dos/system_errors.hpp"
#include "platform/runtime/posix_io.hpp"

namespace platform::dos {

common::Result<std::size_t> DescriptorSource::read(std::span<char> into) {
    const ReadOutcome read = read_some(fd_, into);
    if (read.error != 0) {
        return failure_or(read.error, common::ErrorNumber::device_io_error);
    }
    return read.bytes;
}

}  // namespace platform::dos
