#include "platform/dos/posix_dos_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "common/dos/dos_names.hpp"
#include "common/dos/line_reader.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/descriptor_source.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/system_errors.hpp"
#include "platform/runtime/posix_io.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Failure;
using common::Result;
using common::dos::ByteSource;
using common::dos::host_name_for;
using common::dos::LineInput;
using common::dos::LineReader;
using common::dos::normal_dos_name;
using common::dos::RandomAccessFile;

namespace {

const std::string current_directory = ".";

// The listing read line by line; every failure names its file.
class NamedLineInput final : public LineInput {
  public:
    NamedLineInput(std::string object, std::unique_ptr<ByteSource> source)
        : object_(std::move(object)), reader_(std::move(source)) {}

    Result<common::Text> read_line(std::size_t columns_kept) override {
        return reader_.read_line(columns_kept).about(object_);
    }
    Result<bool> at_end() override { return reader_.at_end().about(object_); }

  private:
    std::string object_;
    LineReader reader_;
};

class PosixRandomAccessFile final : public RandomAccessFile {
  public:
    PosixRandomAccessFile(std::string object, Descriptor fd, std::size_t record_bytes)
        : object_(std::move(object)), fd_(std::move(fd)), record_bytes_(record_bytes) {}

    Result<common::Integer> read_integer(int record) override {
        std::array<char, 2> bytes{};
        const auto offset =
            static_cast<std::int64_t>(record - 1) * static_cast<std::int64_t>(record_bytes_);
        // Bytes missing at the end of the file stay zero.
        const ReadOutcome read = read_fully_at(fd_.get(), bytes, offset);
        if (read.error != 0) {
            // A file that granted writing only was opened for writing only: to
            // the user its read is refused, not a bad descriptor.
            const int reason = read.error == EBADF ? EACCES : read.error;
            return common::Result<common::Integer>(
                       failure_or(reason, ErrorNumber::path_file_access_error))
                .about(object_);
        }
        return common::integer_from_bytes(static_cast<std::uint8_t>(bytes[0]),
                                          static_cast<std::uint8_t>(bytes[1]));
    }

  private:
    std::string object_;
    Descriptor fd_;
    std::size_t record_bytes_;
};

// What a failure about the file `name` names: the entry's host name when there
// is one, else the name it would be created under, else the name as written.
std::string object_of(std::string_view name, const Result<std::optional<std::string>>& found) {
    if (found.ok() && found.value()) {
        return *found.value();
    }
    if (const std::optional<std::string> dos_name = normal_dos_name(name)) {
        return host_name_for(*dos_name);
    }
    return std::string(name);
}

// Refused as no regular file: the listing must be the directory's own file.
common::Error not_regular(mode_t mode) {
    return {ErrorNumber::path_file_access_error, "", not_a_regular_file(mode)};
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
            return failure_or(EISDIR, ErrorNumber::path_file_access_error);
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
            // No room for a further entry or handle.
            return common::Error{ErrorNumber::too_many_files, "", host_reason(errno)};
        case ELOOP:
            // O_NOFOLLOW met a link, one to nothing: nothing is made through it.
            return common::Error{ErrorNumber::path_file_access_error, "",
                                 not_a_regular_file(S_IFLNK)};
        default:
            return failure_or(errno, ErrorNumber::path_file_access_error);
    }
}

// Refused as a listing that may not be trusted: `why` says for what reason.
common::Error untrusted(std::string why) {
    return {ErrorNumber::path_file_access_error, "", std::move(why)};
}

// Whether users other than the effective one may write a file, or change the
// entries of a directory: it grants write permission to others, or to a group
// that is not the user's own. The user's own group counts as the user's: with
// private user groups (where umask 002 makes every new file and directory
// group-writable) that group holds the user alone.
bool others_may_write(const struct stat& status) {
    return (status.st_mode & S_IWOTH) != 0 ||
           ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getegid());
}

// Why the opened listing is no file of the user's own that only the user could
// have written; nothing when it is one. A file that others may write could
// have been rewritten by any of them between the interpreter's last write and
// this read (or be open for writing by one of them still); another user's file
// is theirs to rewrite; a file with other links is also some other file, which
// a listing must not be. In a directory that others may change one of them
// could put another file in the listing's place, unless it is sticky (a sticky
// directory lets nobody but root and its owner remove or rename another's
// entry). The interpreter runs with a mask that gives no other user write
// permission (linux_command_run.cpp), so that a new listing is always the
// user's alone.
std::optional<common::Error> not_the_users_own(const struct stat& file) {
    if (file.st_nlink != 1) {
        return untrusted("Has other links (a hard link)");
    }
    if (file.st_uid != ::geteuid()) {
        return untrusted("Is another user's file");
    }
    if (others_may_write(file)) {
        return untrusted("May be written by other users");
    }
    struct stat directory {};
    if (::stat(current_directory.c_str(), &directory) != 0 ||
        ((directory.st_mode & S_ISVTX) == 0 && others_may_write(directory))) {
        return untrusted("Lies in a directory that other users may change");
    }
    return std::nullopt;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The operations on the file that find() gave; the public ones name it in
// every failure.
Result<std::unique_ptr<LineInput>> open_line_input(
    const Result<std::optional<std::string>>& host_name, std::optional<ReadFile>& read) {
    if (!host_name.ok()) {
        return host_name.failure();
    }
    if (!host_name.value()) {
        return failure_or(ENOENT, ErrorNumber::file_not_found);
    }
    // What is read decides which program starts, so it must be the directory's
    // own file: never a link's target (a foreign file, or a device that never
    // ends), and no FIFO, socket or device. The entry is examined before the
    // open, since opening a socket or a device fails in ways of its own, and the
    // file opened is examined again: it must be that entry still, and the
    // user's own.
    struct stat entry {};
    if (::lstat(host_name.value()->c_str(), &entry) != 0) {
        return open_failure(errno);
    }
    if (!S_ISREG(entry.st_mode)) {
        return not_regular(entry.st_mode);
    }
    // Not blocking on the open, so that a FIFO put there meanwhile cannot hang the run.
    Descriptor fd(above_standard_handles(::open(
        host_name.value()->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)));
    if (!fd.is_open()) {
        return errno == ELOOP ? not_regular(S_IFLNK) : open_failure(errno);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return not_regular(opened.st_mode);
    }
    if (!same_file(entry, opened)) {
        return untrusted("Was replaced while it was opened");
    }
    if (std::optional<common::Error> why = not_the_users_own(opened)) {
        return *why;
    }
    ::fcntl(fd.get(), F_SETFL, 0);
    read = ReadFile{*host_name.value(), opened.st_dev, opened.st_ino};
    return std::unique_ptr<LineInput>(std::make_unique<NamedLineInput>(
        *host_name.value(), std::make_unique<DescriptorSource>(std::move(fd))));
}

Result<std::unique_ptr<RandomAccessFile>> open_records(
    std::string_view name, const Result<std::optional<std::string>>& host_name,
    const std::string& object, std::size_t record_bytes, CurrentDirectoryEntries* entries) {
    if (!host_name.ok()) {
        return host_name.failure();
    }
    std::optional<Descriptor> fd;
    if (host_name.value()) {
        Result<std::optional<Descriptor>> existing = open_existing(*host_name.value());
        if (!existing.ok()) {
            return existing.failure();
        }
        fd = std::move(existing).value();
    }
    if (!fd) {
        const std::string new_name =
            host_name.value() ? *host_name.value() : host_name_for(*normal_dos_name(name));
        Result<Descriptor> created = create_empty(new_name);
        if (!created.ok()) {
            return created.failure();
        }
        if (entries != nullptr) {
            entries->entry_made(new_name);
        }
        fd = std::move(created).value();
    }
    return std::unique_ptr<RandomAccessFile>(
        std::make_unique<PosixRandomAccessFile>(object, std::move(*fd), record_bytes));
}

Failure remove_entry(const Result<std::optional<std::string>>& host_name,
                     const std::optional<ReadFile>& read, CurrentDirectoryEntries* entries) {
    if (!host_name.ok()) {
        return host_name.failure();
    }
    if (!host_name.value()) {
        return failure_or(ENOENT, ErrorNumber::file_not_found);
    }
    // A file without write permission for its owner bears the DOS read-only
    // attribute, and DOS refuses to remove it, whoever asks (root included). A
    // link's own mode always allows writing: removing a link is allowed.
    struct stat entry {};
    const bool examined = ::lstat(host_name.value()->c_str(), &entry) == 0;
    if (examined && (entry.st_mode & S_IWUSR) == 0) {
        return common::Error{ErrorNumber::path_file_access_error, "",
                             "Read-only file (no write permission for its owner)"};
    }
    // The listing that was read is removed, and no file put in its place since.
    if (examined && read && read->host_name == *host_name.value() &&
        (entry.st_dev != read->device || entry.st_ino != read->inode)) {
        return untrusted("Is no longer the file that was read");
    }
    if (::unlink(host_name.value()->c_str()) == 0) {
        if (entries != nullptr) {
            entries->entry_removed(*host_name.value());
        }
        return std::nullopt;
    }
    if (errno == ENOENT) {
        if (entries != nullptr) {
            entries->entry_removed(*host_name.value());
        }
        return failure_or(ENOENT, ErrorNumber::file_not_found);
    }
    return failure_or(errno, ErrorNumber::path_file_access_error);
}

}  // namespace

Result<std::optional<std::string>> PosixDosFiles::find(std::string_view name) {
    const std::optional<std::string> dos_name = normal_dos_name(name);
    if (!dos_name) {
        return ErrorNumber::bad_file_name;
    }
    if (entries_ != nullptr) {
        return entries_->look_up(*dos_name);
    }
    return look_up(current_directory, *dos_name);
}

Result<std::unique_ptr<LineInput>> PosixDosFiles::open_for_line_input(std::string_view name) {
    const Result<std::optional<std::string>> host_name = find(name);
    return open_line_input(host_name, line_input_read_).about(object_of(name, host_name));
}

Result<std::unique_ptr<RandomAccessFile>> PosixDosFiles::open_for_random_access(
    std::string_view name, std::size_t record_bytes) {
    const Result<std::optional<std::string>> host_name = find(name);
    const std::string object = object_of(name, host_name);
    return open_records(name, host_name, object, record_bytes, entries_).about(object);
}

Failure PosixDosFiles::delete_file(std::string_view name) {
    const Result<std::optional<std::string>> host_name = find(name);
    return common::about(object_of(name, host_name),
                         remove_entry(host_name, line_input_read_, entries_));
}

}  // namespace platform::dos
