// Bytes from a descriptor: read until the end, a failed read told as error 57
// with the host's reason, and the descriptor closed only when the source owns it.
#include "platform/dos/descriptor_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using common::ErrorNumber;
using platform::dos::Descriptor;
using platform::dos::DescriptorSource;

// Everything the source gives until its end, in reads of at most 3 bytes.
std::string read_all(DescriptorSource& source) {
    std::string bytes;
    std::array<char, 3> chunk{};
    while (true) {
        const common::Result<std::size_t> got = source.read(chunk);
        EXPECT_TRUE(got.ok());
        if (!got.ok() || got.value() == 0) {
            return bytes;
        }
        bytes.append(chunk.data(), got.value());
    }
}

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(DescriptorSource, ReadsToTheEndAndClosesOnlyWhatItOwns) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "borrowed");
        int ends[2] = {-1, -1};
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(::write(ends[1], "dir\r\nexit\r\n", 11), 11);
        ::close(ends[1]);  // so that the reader meets the end
        {
            DescriptorSource source =
                owned ? DescriptorSource(Descriptor(ends[0])) : DescriptorSource(ends[0]);
            EXPECT_EQ(read_all(source), "dir\r\nexit\r\n");
        }
        EXPECT_EQ(is_open(ends[0]), !owned);
        if (!owned) {
            ::close(ends[0]);
        }
    }
}

TEST(DescriptorSource, AFailedReadIsADeviceInputOutputError) {
    const Descriptor write_only(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(write_only.is_open());
    DescriptorSource source(write_only.get());
    std::array<char, 8> into{};
    const common::Result<std::size_t> got = source.read(into);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), ErrorNumber::device_io_error);
    EXPECT_EQ(got.failure().reason, "Bad file descriptor");
}

}  // namespace
