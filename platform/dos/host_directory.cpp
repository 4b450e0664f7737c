#include "platform/dos/host_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/dos/dos_names.hpp"
#include "platform/dos/descriptor.hpp"
#include "platform/dos/system_errors.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Result;
using common::dos::assign_dos_names;
using common::dos::case_variant;
using common::dos::case_variant_count;
using common::dos::dos_name_in;
using common::dos::first_alias;
using common::dos::host_name_bearing;
using common::dos::plain_dos_name;

namespace {

constexpr std::size_t entry_buffer_bytes = std::size_t{64} * 1024;

// A plain name can be found by asking for its letter-case variants one by one, in
// byte order, instead of reading the whole directory. That pays in a large
// directory: reading costs about a fifth of a probe per entry, and an entry takes
// some 28 bytes of directory size. Small directories are simply read.
constexpr std::int64_t probe_cost_in_directory_bytes = 128;
constexpr std::int64_t smallest_probed_directory_bytes = std::int64_t{64} * 1024;

// Whether an entry of this exact name exists (a dangling link counts, as it is listed).
Result<bool> entry_exists(int directory_fd, const std::string& name) {
    struct stat status {};
    if (::fstatat(directory_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        return false;
    }
    return open_failure(errno);
}

// The first of the variants 0 .. `end` - 1 of the plain name that exists.
Result<std::optional<std::string>> first_existing_variant(int directory_fd,
                                                          std::string_view dos_name,
                                                          std::size_t end) {
    for (std::size_t index = 0; index < end; ++index) {
        std::string variant = case_variant(dos_name, index);
        const Result<bool> exists = entry_exists(directory_fd, variant);
        if (!exists.ok()) {
            return exists.failure();
        }
        if (exists.value()) {
            return std::optional<std::string>(std::move(variant));
        }
    }
    return std::optional<std::string>();
}

// The index of a host name among the letter-case variants of its plain name.
std::size_t variant_index(std::string_view host_name) {
    std::size_t index = 0;
    for (const char c : host_name) {
        if (c >= 'a' && c <= 'z') {
            index = (index << 1U) | 1U;
        } else if (c >= 'A' && c <= 'Z') {
            index <<= 1U;
        }
    }
    return index;
}

}  // namespace

Result<std::vector<std::string>> read_entry_names(int directory_fd) {
    // Left unfilled: the system writes only the entries it has, so a small
    // directory touches only the buffer's first page.
    const std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(entry_buffer_bytes);
    std::vector<std::string> names;
    while (true) {
        const ssize_t got = ::getdents64(directory_fd, buffer.get(), entry_buffer_bytes);
        if (got < 0) {
            return open_failure(errno);
        }
        if (got == 0) {
            return names;
        }
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            const std::string_view name(static_cast<const char*>(entry->d_name));
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
            at += entry->d_reclen;
        }
    }
}

Result<HostDirectory> HostDirectory::open(const std::string& path) {
    HostDirectory opened;
    opened.fd_ = above_standard_handles(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.fd_.is_open() && errno == EACCES) {
        opened.fd_ = above_standard_handles(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        opened.listable_ = false;
    }
    if (!opened.fd_.is_open()) {
        return open_failure(errno);
    }
    // Its mode decides what may be written there (a sticky directory): a
    // directory that cannot be examined is not used.
    struct stat status {};
    if (::fstat(opened.fd_.get(), &status) != 0) {
        return open_failure(errno);
    }
    opened.size_bytes_ = status.st_size;
    opened.mode_ = status.st_mode;
    return opened;
}

bool HostDirectory::worth_probing(std::size_t probes) const {
    if (!listable_) {
        return true;
    }
    if (names_) {
        return false;  // read already: the names cost nothing more
    }
    return size_bytes_ >= smallest_probed_directory_bytes &&
           static_cast<std::int64_t>(probes) * probe_cost_in_directory_bytes <= size_bytes_;
}

Result<std::optional<std::string>> HostDirectory::look_up(std::string_view dos_name) {
    const std::size_t variants = case_variant_count(dos_name);
    if (worth_probing(variants)) {
        Result<std::optional<std::string>> found =
            first_existing_variant(fd_.get(), dos_name, variants);
        // Only an alias ("~" in it) may still be held by an entry of another name.
        if (!found.ok() || found.value() || dos_name.find('~') == std::string_view::npos) {
            return found;
        }
    }
    if (!listable_) {
        return open_failure(EACCES);
    }
    if (!names_) {
        Result<std::vector<std::string>> read = read_entry_names(fd_.get());
        if (!read.ok()) {
            return read.failure();
        }
        names_ = std::move(read).value();
    }
    return host_name_bearing(*names_, dos_name);
}

void HostDirectory::entry_removed(std::string_view host_name) {
    if (names_) {
        std::erase(*names_, host_name);
    }
}

void HostDirectory::entry_made(std::string_view host_name) {
    if (names_ && std::find(names_->begin(), names_->end(), host_name) == names_->end()) {
        names_->emplace_back(host_name);
    }
}

Result<std::optional<std::string>> look_up(const std::string& directory,
                                           std::string_view dos_name) {
    Result<HostDirectory> opened = HostDirectory::open(directory);
    if (!opened.ok()) {
        return opened.failure();
    }
    return std::move(opened).value().look_up(dos_name);
}

Result<std::string> dos_name_of(const std::string& directory, const std::string& host_name) {
    Result<HostDirectory> opened = HostDirectory::open(directory);
    if (!opened.ok()) {
        return opened.failure();
    }
    const HostDirectory& dir = opened.value();
    const std::optional<std::string> plain = plain_dos_name(host_name);
    if (plain) {
        // The entry keeps its plain name unless a variant before it in name order exists.
        const std::size_t earlier = variant_index(host_name);
        if (earlier == 0 || dir.worth_probing(earlier)) {
            const Result<std::optional<std::string>> twin =
                first_existing_variant(dir.fd(), *plain, earlier);
            if (!twin.ok()) {
                return twin.failure();
            }
            if (!twin.value()) {
                return *plain;
            }
        }
    }
    if (!dir.listable()) {
        // Its siblings cannot be known, so neither can the number of its alias.
        return first_alias(host_name);
    }
    const Result<std::vector<std::string>> names = read_entry_names(dir.fd());
    if (!names.ok()) {
        return names.failure();
    }
    std::optional<std::string> name = dos_name_in(names.value(), host_name);
    if (!name) {
        return ErrorNumber::file_not_found;
    }
    return std::move(*name);
}

std::string join_host_path(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

}  // namespace platform::dos
