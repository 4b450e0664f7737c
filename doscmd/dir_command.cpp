#include "doscmd/dir_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>

#include "doscmd/dir_listing.hpp"
#include "doscmd/entry_details.hpp"
#include "doscmd/name_pattern.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/dos_names.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/host_directory.hpp"

namespace doscmd {

namespace {

using common::Result;

const std::string every_name = "???????????";

struct DirTarget {
    std::string host_directory;
    std::string fields;  // the name pattern in field form
};

bool is_host_directory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The directory to list and the pattern of the names in it. A pattern without a
// wildcard that names a directory lists that directory.
std::optional<DirTarget> dir_target(const std::string& pattern, Output& out) {
    if (!has_wildcard(pattern)) {
        Result<std::string> host = platform::dos::host_path_of(pattern);
        if (host.ok() && is_host_directory(host.value())) {
            return DirTarget{std::move(host).value(), every_name};
        }
    }
    const std::size_t last_separator = pattern.find_last_of("\\:");
    const std::string directory =
        last_separator == std::string::npos ? "." : pattern.substr(0, last_separator + 1);
    Result<std::string> host = platform::dos::host_path_of(directory);
    if (!host.ok() || !is_host_directory(host.value())) {
        out.write("Path not found\r\n");
        return std::nullopt;
    }
    // A pattern that can match no DOS name lists nothing.
    const std::optional<std::string> fields = pattern_fields(
        last_separator == std::string::npos ? pattern : pattern.substr(last_separator + 1));
    return DirTarget{std::move(host).value(), fields.value_or(std::string())};
}

// Local times of many entries: the conversion is asked once per minute of them.
class LocalTimes {
  public:
    LocalTime of(std::int64_t seconds) {
        // Every zone's offset is a whole number of minutes.
        const std::int64_t minute = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
        if (minute != cached_minute_) {
            const std::time_t at = static_cast<std::time_t>(minute * 60);
            std::tm local{};
            if (::localtime_r(&at, &local) != nullptr) {
                cached_ = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour, local.tm_min};
            }
            cached_minute_ = minute;
        }
        return cached_;
    }

  private:
    std::int64_t cached_minute_ = LLONG_MIN;
    LocalTime cached_;
};

struct Volume {
    std::uint32_t serial = 0;
    std::uint64_t bytes_free = 0;
};

Volume volume_of(int directory_fd) {
    struct statvfs status {};
    if (::fstatvfs(directory_fd, &status) != 0) {
        return {};
    }
    const auto fsid = static_cast<std::uint64_t>(status.f_fsid);
    return Volume{static_cast<std::uint32_t>(fsid ^ (fsid >> 32U)),
                  static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize};
}

class Listing {
  public:
    Listing(Output& out, int directory_fd) : out_(out), directory_fd_(directory_fd) {}

    void add(std::string_view dos_name, const EntryDetails& details) {
        ListedEntry entry{dos_name, details.is_directory, details.size_bytes,
                          times_.of(details.modified_s)};
        line_.clear();
        append_entry_line(line_, entry);
        out_.write(line_);
        ++listed_;
        file_bytes_ += details.size_bytes;
    }

    void finish() {
        if (listed_ == 0) {
            out_.write(no_entry_line);
            return;
        }
        out_.write(listing_summary(listed_, file_bytes_, volume_of(directory_fd_).bytes_free));
    }

  private:
    Output& out_;
    int directory_fd_;
    LocalTimes times_;
    std::string line_;
    std::size_t listed_ = 0;
    std::uint64_t file_bytes_ = 0;
};

void write_listing(const DirTarget& target, Output& out) {
    const Result<std::string> dos_form =
        platform::dos::dos_form_of_directory(target.host_directory);
    const platform::dos::Descriptor directory(
        ::open(target.host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dos_form.ok() || !directory.is_open()) {
        out.write("Invalid directory\r\n");
        return;
    }
    Result<std::vector<std::string>> read = platform::dos::read_entry_names(directory.get());
    if (!read.ok()) {
        out.write("Invalid directory\r\n");
        return;
    }
    const std::vector<std::string> names = std::move(read).value();
    EntryExamination examination(directory.get(), names);
    // Meanwhile: the name order and the 8.3 names.
    const std::vector<std::size_t> order = platform::dos::name_order(names);
    std::vector<std::string_view> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = names[order[i]];
    }
    const std::vector<std::string> dos_names = platform::dos::assign_dos_names(sorted);
    const std::vector<EntryDetails> details = examination.results();

    out.write(listing_heading("C:\\" + dos_form.value(), volume_of(directory.get()).serial));
    Listing listing(out, directory.get());
    if (target.host_directory != "/") {
        for (const char* special : {".", ".."}) {
            if (matches(special, target.fields)) {
                listing.add(special, details_of(directory.get(), std::string(special)));
            }
        }
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const EntryDetails& entry = details[order[i]];
        if (sorted[i].front() != '.' && !dos_names[i].empty() && entry.exists &&
            (target.fields == every_name || matches(dos_names[i], target.fields))) {
            listing.add(dos_names[i], entry);
        }
    }
    listing.finish();
}

}  // namespace

void run_dir(const std::vector<std::string>& arguments, Output& out) {
    for (const std::string& argument : arguments) {
        if (argument.front() == '/') {
            out.write("Invalid switch - " + argument + "\r\n");
            return;
        }
    }
    if (arguments.size() > 1) {
        out.write("Too many parameters - " + arguments[1] + "\r\n");
        return;
    }
    const std::optional<DirTarget> target =
        dir_target(arguments.empty() ? "*.*" : arguments[0], out);
    if (target) {
        write_listing(*target, out);
    }
}

}  // namespace doscmd
