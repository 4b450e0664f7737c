// Host directories seen through their 8.3 names: the entries of a directory, the
// entry that bears a DOS name, and the 8.3 name of one entry. The names come from
// common/dos/dos_names.hpp, so every part of the system (the launcher's opens,
// the command interpreter's DIR) sees the same 8.3 name for the same entry.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/dos/descriptor.hpp"

namespace platform::dos {

// Every entry name of an open directory, without "." and "..", in the system's order.
common::Result<std::vector<std::string>> read_entry_names(int directory_fd);

// A host directory held open for look-ups by DOS name. Its entries are read at
// most once however many names are looked up in it (in a large directory plain
// names are asked for by their letter-case variants instead, and it is never
// read for them), so the names it gives stay those of that one read: what the
// program itself removes or makes there it notes, so that they stay true. Its
// descriptor lies above the standard handles and is closed on exec.
class HostDirectory {
  public:
    // `path` opened for reading, or where it may be searched but not read, for
    // searching alone (then only plain names can be looked up).
    static common::Result<HostDirectory> open(const std::string& path);

    // The host name of the entry whose 8.3 name is the normal DOS name
    // `dos_name`, or nothing when no entry bears it.
    common::Result<std::optional<std::string>> look_up(std::string_view dos_name);

    // The program removed the entry, or made one of that name.
    void entry_removed(std::string_view host_name);
    void entry_made(std::string_view host_name);

    // Whether asking for `probes` names one by one costs less than reading the
    // directory (always where it cannot be read; never once it has been).
    [[nodiscard]] bool worth_probing(std::size_t probes) const;

    [[nodiscard]] int fd() const { return fd_.get(); }
    [[nodiscard]] bool listable() const { return listable_; }
    [[nodiscard]] mode_t mode() const { return mode_; }

  private:
    HostDirectory() = default;

    Descriptor fd_;
    bool listable_ = true;  // false: searchable only, entries can be asked for by name
    std::int64_t size_bytes_ = 0;
    mode_t mode_ = 0;
    std::optional<std::vector<std::string>> names_;  // once read
};

// The host name of the entry of `directory` (a host path) whose 8.3 name is the
// normal DOS name `dos_name`, or nothing when no entry bears it.
common::Result<std::optional<std::string>> look_up(const std::string& directory,
                                                   std::string_view dos_name);

// The 8.3 name of the entry `host_name` of `directory`. In a directory that can
// be searched but not read, an entry that needs an alias gets its first one.
common::Result<std::string> dos_name_of(const std::string& directory, const std::string& host_name);

// `directory` "/" `name`, without doubling the root's slash.
std::string join_host_path(const std::string& directory, std::string_view name);

}  // namespace platform::dos
