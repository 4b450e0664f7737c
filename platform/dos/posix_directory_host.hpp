// DIR's directories of common/dos/directory_host.hpp on this system: DOS paths
// through the 8.3 look-up of host_path.hpp, entries examined with fstatat, the
// volume's serial number from the file system's id and its free bytes as an
// unprivileged user may use them, and times in the host's local time zone.
#pragma once

#include "common/dos/directory_host.hpp"

namespace platform::dos {

class PosixDirectoryHost final : public common::dos::DirectoryHost {
  public:
    std::optional<std::string> directory_named(std::string_view dos_path) override;
    std::optional<std::string> dos_form_of(const std::string& host_directory) override;
    std::unique_ptr<common::dos::ListedDirectory> open_listing(
        const std::string& host_directory) override;
    std::optional<common::dos::LocalTime> local_time(std::int64_t seconds) override;
};

}  // namespace platform::dos
