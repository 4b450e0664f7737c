#include "doscmd/dir_command.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "common/dos/dos_names.hpp"
#include "doscmd/dir_listing.hpp"
#include "doscmd/entry_examination.hpp"
#include "doscmd/help_text.hpp"
#include "doscmd/name_pattern.hpp"

namespace doscmd {

namespace {

using common::dos::DirectoryHost;
using common::dos::EntryDetails;
using common::dos::ListedDirectory;

const std::string every_name = "???????????";

struct DirTarget {
    std::string host_directory;
    std::string fields;  // the name pattern in field form
};

// The directory to list and the pattern of the names in it. A pattern without a
// wildcard that names a directory lists that directory.
std::optional<DirTarget> dir_target(const std::string& pattern, Output& out,
                                    DirectoryHost& directories) {
    if (!has_wildcard(pattern)) {
        if (std::optional<std::string> host = directories.directory_named(pattern)) {
            return DirTarget{std::move(*host), every_name};
        }
    }
    const std::size_t last_separator = pattern.find_last_of("\\:");
    const std::string directory =
        last_separator == std::string::npos ? "." : pattern.substr(0, last_separator + 1);
    std::optional<std::string> host = directories.directory_named(directory);
    if (!host) {
        out.write("Path not found\r\n");
        return std::nullopt;
    }
    // A pattern that can match no DOS name lists nothing.
    const std::optional<std::string> fields = pattern_fields(
        last_separator == std::string::npos ? pattern : pattern.substr(last_separator + 1));
    return DirTarget{std::move(*host), fields.value_or(std::string())};
}

// Seconds since 1970 from two days before the first DOS date stamp (1980) to
// two days after the last (2107), wider than any zone's offset: a time beyond
// them shows as the end of the stamps' range all the same, and its minute is
// computed, and converted, without overflow.
constexpr std::int64_t first_stamp_s = 315'532'800;         // 1980-01-01 00:00 UTC
constexpr std::int64_t after_last_stamp_s = 4'354'819'200;  // 2108-01-01 00:00 UTC
constexpr std::int64_t zone_slack_s = std::int64_t{2} * 24 * 60 * 60;

// Local times of many entries: the conversion is asked once per minute of them.
class LocalTimes {
  public:
    explicit LocalTimes(DirectoryHost& directories) : directories_(directories) {}

    LocalTime of(std::int64_t modified_s) {
        const std::int64_t seconds =
            std::clamp(modified_s, first_stamp_s - zone_slack_s, after_last_stamp_s + zone_slack_s);
        // Every zone's offset is a whole number of minutes.
        const std::int64_t minute = seconds / 60;
        if (minute != cached_minute_) {
            if (const std::optional<LocalTime> local = directories_.local_time(minute * 60)) {
                cached_ = *local;
            }
            cached_minute_ = minute;
        }
        return cached_;
    }

  private:
    DirectoryHost& directories_;
    std::int64_t cached_minute_ = std::numeric_limits<std::int64_t>::min();
    LocalTime cached_;
};

class Listing {
  public:
    Listing(Output& out, ListedDirectory& directory, DirectoryHost& directories)
        : out_(out), directory_(directory), times_(directories) {}

    void add(std::string_view dos_name, const EntryDetails& details) {
        ListedEntry entry{dos_name, details.is_directory, details.size_bytes,
                          times_.of(details.modified_s)};
        line_.clear();
        append_entry_line(line_, entry);
        out_.write(line_);
        ++listed_;
        file_bytes_ += details.size_bytes;
    }

    // False when no entry was listed.
    bool finish() {
        if (listed_ == 0) {
            out_.write(no_entry_line);
            return false;
        }
        out_.write(listing_summary(listed_, file_bytes_, directory_.volume().bytes_free));
        return true;
    }

  private:
    Output& out_;
    ListedDirectory& directory_;
    LocalTimes times_;
    std::string line_;
    std::size_t listed_ = 0;
    std::uint64_t file_bytes_ = 0;
};

// False when nothing could be listed.
bool write_listing(const DirTarget& target, Output& out, DirectoryHost& directories) {
    const std::optional<std::string> dos_form = directories.dos_form_of(target.host_directory);
    const std::unique_ptr<ListedDirectory> directory =
        directories.open_listing(target.host_directory);
    if (!dos_form || !directory) {
        out.write("Invalid directory\r\n");
        return false;
    }
    // A directory whose "." cannot be examined may be read but not searched:
    // its names are known, but nothing else of any entry. Names alone are no
    // listing, so it is refused as a directory that cannot be read.
    std::optional<std::vector<std::string>> read = directory->entry_names();
    const EntryDetails itself = read ? directory->details_of(".") : EntryDetails{};
    if (!read || !itself.exists) {
        out.write("Invalid directory\r\n");
        return false;
    }
    const std::vector<std::string> names = std::move(*read);
    EntryExamination examination(*directory, names);
    // Meanwhile: the name order and the 8.3 names.
    const std::vector<std::size_t> order = common::dos::name_order(names);
    std::vector<std::string_view> sorted(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = names[order[i]];
    }
    const std::vector<std::string> dos_names = common::dos::assign_dos_names(sorted);
    const std::vector<EntryDetails> details = examination.results();

    out.write(listing_heading("C:\\" + *dos_form, directory->volume().serial));
    Listing listing(out, *directory, directories);
    if (target.host_directory != "/") {
        if (matches(".", target.fields)) {
            listing.add(".", itself);
        }
        const EntryDetails parent = directory->details_of("..");
        if (parent.exists && matches("..", target.fields)) {
            listing.add("..", parent);
        }
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const EntryDetails& entry = details[order[i]];
        if (sorted[i].front() != '.' && !dos_names[i].empty() && entry.exists &&
            (target.fields == every_name || matches(dos_names[i], target.fields))) {
            listing.add(dos_names[i], entry);
        }
    }
    return listing.finish();
}

}  // namespace

bool run_dir(const std::vector<std::string>& arguments, Output& out, DirectoryHost& directories) {
    // "/?" anywhere asks for the help instead of a listing.
    for (const std::string& argument : arguments) {
        if (argument == "/?") {
            out.write(dir_help_text());
            return true;
        }
    }
    for (const std::string& argument : arguments) {
        if (argument.front() == '/') {
            out.write("Invalid switch - " + argument + "\r\n");
            return false;
        }
    }
    if (arguments.size() > 1) {
        out.write("Too many parameters - " + arguments[1] + "\r\n");
        return false;
    }
    const std::optional<DirTarget> target =
        dir_target(arguments.empty() ? "*.*" : arguments[0], out, directories);
    return target && write_listing(*target, out, directories);
}

}  // namespace doscmd
