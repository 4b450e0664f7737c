#include "platform/dos/posix_directory_host.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ctime>

#include "common/dos/dos_path.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/host_path.hpp"

namespace platform::dos {

using common::dos::EntryDetails;
using common::dos::ListedDirectory;
using common::dos::LocalTime;
using common::dos::Volume;

namespace {

bool is_host_directory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

class PosixListedDirectory final : public ListedDirectory {
  public:
    explicit PosixListedDirectory(Descriptor directory) : directory_(std::move(directory)) {}

    std::optional<std::vector<std::string>> entry_names() override {
        common::Result<std::vector<std::string>> read = read_entry_names(directory_.get());
        if (!read.ok()) {
            return std::nullopt;
        }
        return std::move(read).value();
    }

    [[nodiscard]] EntryDetails details_of(const std::string& name) const override {
        struct stat status {};
        if (::fstatat(directory_.get(), name.c_str(), &status, 0) != 0 &&
            ::fstatat(directory_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return {};
        }
        const bool is_directory = S_ISDIR(status.st_mode);
        return EntryDetails{true, is_directory,
                            is_directory ? 0U : static_cast<std::uint64_t>(status.st_size),
                            static_cast<std::int64_t>(status.st_mtim.tv_sec)};
    }

    Volume volume() override {
        struct statvfs status {};
        if (::fstatvfs(directory_.get(), &status) != 0) {
            return {};
        }
        const auto fsid = static_cast<std::uint64_t>(status.f_fsid);
        return Volume{static_cast<std::uint32_t>(fsid ^ (fsid >> 32U)),
                      static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize};
    }

  private:
    Descriptor directory_;
};

}  // namespace

std::optional<std::string> PosixDirectoryHost::directory_named(std::string_view dos_path) {
    common::Result<std::string> host = host_path_of(dos_path);
    if (!host.ok()) {
        return std::nullopt;
    }
    // A path of nothing but "." and ".." (DIR's own ".") leads from the working
    // directory or the root to one of them or a parent: a directory already.
    const std::vector<std::string> components = common::dos::split_dos_path(dos_path).components;
    const bool named = std::any_of(components.begin(), components.end(),
                                   [](const std::string& c) { return c != "." && c != ".."; });
    if (named && !is_host_directory(host.value())) {
        return std::nullopt;
    }
    return std::move(host).value();
}

std::optional<std::string> PosixDirectoryHost::dos_form_of(const std::string& host_directory) {
    common::Result<std::string> dos_form = dos_form_of_directory(host_directory);
    if (!dos_form.ok()) {
        return std::nullopt;
    }
    return std::move(dos_form).value();
}

std::unique_ptr<ListedDirectory> PosixDirectoryHost::open_listing(
    const std::string& host_directory) {
    Descriptor directory(::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.is_open()) {
        return nullptr;
    }
    return std::make_unique<PosixListedDirectory>(std::move(directory));
}

std::optional<LocalTime> PosixDirectoryHost::local_time(std::int64_t seconds) {
    const auto at = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&at, &local) == nullptr) {
        return std::nullopt;
    }
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min};
}

}  // namespace platform::dos
