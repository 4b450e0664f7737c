// The host's directories as DIR lists them: the directory a DOS path names, its
// DOS form, its entries and what each of them is, the volume it lies on, and
// times in the local time of the host.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::dos {

struct LocalTime {
    int year = 1980;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;  // 0 to 23
    int minute = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// What DIR shows of an entry besides its name.
struct EntryDetails {
    bool exists = false;  // false when the entry went away or cannot be examined
    bool is_directory = false;
    std::uint64_t size_bytes = 0;  // 0 for a directory
    std::int64_t modified_s = 0;   // seconds since 1970
};

struct Volume {
    std::uint32_t serial = 0;
    std::uint64_t bytes_free = 0;
};

// A directory opened for listing.
class ListedDirectory {
  public:
    virtual ~ListedDirectory() = default;

    // Every entry name, without "." and "..", in the system's order; nothing
    // when the entries cannot be read.
    virtual std::optional<std::vector<std::string>> entry_names() = 0;

    // One entry ("." and ".." too). A symbolic link shows what it leads to, or
    // the link itself when it leads nowhere. An entry that cannot be examined
    // (gone, or in a directory that may not be searched, "." too) does not
    // exist. Asked from several threads at once.
    [[nodiscard]] virtual EntryDetails details_of(const std::string& name) const = 0;

    // The volume the directory lies on; zeros when it cannot be told.
    virtual Volume volume() = 0;
};

class DirectoryHost {
  public:
    virtual ~DirectoryHost() = default;

    // The host directory that a DOS path names; nothing when the path names no
    // directory (nothing at all, a file, a name no DOS name can be).
    virtual std::optional<std::string> directory_named(std::string_view dos_path) = 0;

    // The DOS form of a host directory, its components' 8.3 names joined by "\"
    // ("" for the root); nothing when it cannot be told.
    virtual std::optional<std::string> dos_form_of(const std::string& host_directory) = 0;

    // The host directory opened for listing; nothing when it cannot be opened.
    virtual std::unique_ptr<ListedDirectory> open_listing(const std::string& host_directory) = 0;

    // The local time of a moment in seconds since 1970; nothing when it cannot
    // be told.
    virtual std::optional<LocalTime> local_time(std::int64_t seconds) = 0;
};

}  // namespace common::dos
