// The DOS files of common/dos/dos_files.hpp on the host: names are looked up by
// their 8.3 names in the working directory, every file is opened close-on-exec,
// a file is created under the lower-case form of its name without following a
// symbolic link, line input reads only a regular file that is no link and the
// user's own (one link, the effective user's, writable by no other user, in a
// directory where no other user can put another file in its place; the user's
// own group counts as the user's), and a
// file without its owner's write permission (read-only) is never removed.
// Given the launcher's entries of the working directory, every name is found
// from the one read of it that they hold (current_directory_entries.hpp);
// otherwise each operation looks its name up anew.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "common/dos/dos_files.hpp"
#include "platform/dos/current_directory_entries.hpp"

namespace platform::dos {

// The file that line input last opened: its host name and what it was.
struct ReadFile {
    std::string host_name;
    dev_t device = 0;
    ino_t inode = 0;
};

class PosixDosFiles final : public common::dos::DosFiles {
  public:
    PosixDosFiles() = default;
    explicit PosixDosFiles(CurrentDirectoryEntries& entries) : entries_(&entries) {}

    common::Result<std::unique_ptr<common::dos::LineInput>> open_for_line_input(
        std::string_view name) override;
    common::Result<std::unique_ptr<common::dos::RandomAccessFile>> open_for_random_access(
        std::string_view name, std::size_t record_bytes) override;
    common::Failure delete_file(std::string_view name) override;

  private:
    // The host name of a DOS name in the working directory, or nothing when missing.
    common::Result<std::optional<std::string>> find(std::string_view name);

    CurrentDirectoryEntries* entries_ = nullptr;
    std::optional<ReadFile> line_input_read_;
};

}  // namespace platform::dos
