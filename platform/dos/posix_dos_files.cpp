#include "platform/dos/posix_dos_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos/descriptor.hpp"
#include "platform/dos/dos_names.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/line_reader.hpp"
#include "platform/dos/system_errors.hpp"
#include "platform/posix_io.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Failure;
using common::Result;

namespace {

const std::string current_directory = ".";

class DescriptorSource final : public ByteSource {
  public:
    explicit DescriptorSource(Descriptor fd) : fd_(std::move(fd)) {}

    Result<std::size_t> read(std::span<char> into) override {
        const ReadOutcome read = read_some(fd_.get(), into);
        if (read.error != 0) {
            return failure_or(read.error, ErrorNumber::device_io_error);
        }
        return read.bytes;
    }

  private:
    Descriptor fd_;
};

class PosixRandomAccessFile final : public RandomAccessFile {
  public:
    PosixRandomAccessFile(Descriptor fd, std::size_t record_bytes)
        : fd_(std::move(fd)), record_bytes_(record_bytes) {}

    Result<common::Integer> read_integer(int record) override {
        std::array<char, 2> bytes{};
        const auto offset =
            static_cast<std::int64_t>(record - 1) * static_cast<std::int64_t>(record_bytes_);
        // Bytes missing at the end of the file stay zero.
        const ReadOutcome read = read_fully_at(fd_.get(), bytes, offset);
        if (read.error != 0) {
            return failure_or(read.error, ErrorNumber::path_file_access_error);
        }
        return common::integer_from_bytes(static_cast<std::uint8_t>(bytes[0]),
                                          static_cast<std::uint8_t>(bytes[1]));
    }

  private:
    Descriptor fd_;
    std::size_t record_bytes_;
};

// The host name of a DOS name in the working directory, or nothing when missing.
Result<std::optional<std::string>> find(std::string_view name) {
    const std::optional<std::string> dos_name = normal_dos_name(name);
    if (!dos_name) {
        return ErrorNumber::bad_file_name;
    }
    return look_up(current_directory, *dos_name);
}

bool is_regular_file(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// A file opened while a standard handle is closed would take that handle's
// number, and the console text of a fatal error report would then be written
// into it: a saved-state file could be overwritten. The program's files are
// kept above the standard handles. On failure errno tells why.
Descriptor above_standard_handles(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) {
        return Descriptor(fd);
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int moved_errno = errno;
    ::close(fd);
    errno = moved_errno;
    return Descriptor(moved);
}

// Read and write, then write alone, then read alone; nothing when the file has
// gone meanwhile (or is a link to nothing), so that it is created. Not blocking,
// so that a FIFO of that name cannot hang the run.
Result<std::optional<Descriptor>> open_existing(const std::string& host_name) {
    int last_refusal = 0;
    for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
        Descriptor fd(above_standard_handles(
            ::open(host_name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
        if (fd.is_open()) {
            return std::optional<Descriptor>(std::move(fd));
        }
        if (errno == ENOENT) {
            return std::optional<Descriptor>();
        }
        if (errno == EISDIR) {
            return ErrorNumber::path_file_access_error;
        }
        if (!is_access_refusal(errno)) {
            return open_failure(errno);
        }
        last_refusal = errno;
    }
    return failure_or(last_refusal, ErrorNumber::path_file_access_error);
}

Result<Descriptor> create_empty(const std::string& host_name) {
    Descriptor fd(above_standard_handles(
        ::open(host_name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666)));
    if (fd.is_open()) {
        return fd;
    }
    switch (errno) {
        case ENOSPC:
        case EDQUOT:
        case EMLINK:
        case EMFILE:
        case ENFILE:
            return ErrorNumber::too_many_files;  // no room for a further entry or handle
        default:
            return failure_or(errno, ErrorNumber::path_file_access_error);
    }
}

}  // namespace

Result<std::unique_ptr<LineInput>> PosixDosFiles::open_for_line_input(std::string_view name) {
    const Result<std::optional<std::string>> host_name = find(name);
    if (!host_name.ok()) {
        return host_name.error();
    }
    if (!host_name.value()) {
        return ErrorNumber::file_not_found;
    }
    // What is read decides which program starts, so it must be the directory's
    // own file: never a link's target (a foreign file, or a device that never
    // ends), and no FIFO, socket or device. The entry is examined before the
    // open, since opening a socket or a device fails in ways of its own, and the
    // file opened is examined again in case the entry was swapped meanwhile.
    struct stat entry {};
    if (::lstat(host_name.value()->c_str(), &entry) != 0) {
        return open_failure(errno);
    }
    if (!S_ISREG(entry.st_mode)) {
        return ErrorNumber::path_file_access_error;
    }
    // Not blocking on the open, so that a FIFO put there meanwhile cannot hang the run.
    Descriptor fd(above_standard_handles(::open(
        host_name.value()->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
    if (!fd.is_open()) {
        return errno == ELOOP ? ErrorNumber::path_file_access_error : open_failure(errno);
    }
    if (!is_regular_file(fd.get())) {
        return ErrorNumber::path_file_access_error;
    }
    ::fcntl(fd.get(), F_SETFL, 0);
    return std::unique_ptr<LineInput>(
        std::make_unique<LineReader>(std::make_unique<DescriptorSource>(std::move(fd))));
}

Result<std::unique_ptr<RandomAccessFile>> PosixDosFiles::open_for_random_access(
    std::string_view name, std::size_t record_bytes) {
    const Result<std::optional<std::string>> host_name = find(name);
    if (!host_name.ok()) {
        return host_name.error();
    }
    std::optional<Descriptor> fd;
    if (host_name.value()) {
        Result<std::optional<Descriptor>> existing = open_existing(*host_name.value());
        if (!existing.ok()) {
            return existing.error();
        }
        fd = std::move(existing).value();
    }
    if (!fd) {
        const std::string new_name =
            host_name.value() ? *host_name.value() : host_name_for(*normal_dos_name(name));
        Result<Descriptor> created = create_empty(new_name);
        if (!created.ok()) {
            return created.error();
        }
        fd = std::move(created).value();
    }
    return std::unique_ptr<RandomAccessFile>(
        std::make_unique<PosixRandomAccessFile>(std::move(*fd), record_bytes));
}

Failure PosixDosFiles::delete_file(std::string_view name) {
    const Result<std::optional<std::string>> host_name = find(name);
    if (!host_name.ok()) {
        return host_name.error();
    }
    if (!host_name.value()) {
        return ErrorNumber::file_not_found;
    }
    // A file without write permission for its owner bears the DOS read-only
    // attribute, and DOS refuses to remove it, whoever asks (root included). A
    // link's own mode always allows writing: removing a link is allowed.
    struct stat entry {};
    if (::lstat(host_name.value()->c_str(), &entry) == 0 && (entry.st_mode & S_IWUSR) == 0) {
        return ErrorNumber::path_file_access_error;
    }
    if (::unlink(host_name.value()->c_str()) == 0) {
        return std::nullopt;
    }
    if (errno == ENOENT) {
        return ErrorNumber::file_not_found;
    }
    return failure_or(errno, ErrorNumber::path_file_access_error);
}

}  // namespace platform::dos
