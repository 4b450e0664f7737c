#include "platform/dos/host_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/dos/dos_names.hpp"
#include "platform/dos/host_directory.hpp"
#include "platform/dos/system_errors.hpp"

namespace platform::dos {

using common::ErrorNumber;
using common::Result;
using common::dos::DosDevice;
using common::dos::DosPath;

namespace {

// No entry bears a name of the path, or the path leads above the root.
common::Error not_found() {
    return failure_or(ENOENT, ErrorNumber::file_not_found);
}

std::vector<std::string> host_components(std::string_view host_path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < host_path.size()) {
        const std::size_t slash = std::min(host_path.find('/', start), host_path.size());
        if (slash > start) {
            components.emplace_back(host_path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return components;
}

std::string parent_of(const std::string& host_directory) {
    const std::size_t slash = host_directory.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/")
                                                    : host_directory.substr(0, slash);
}

// The host path reached from the host directory `host` by `components`; while
// the walk is still in `host` itself, `entries` (when given) find its names.
Result<std::string> walk_from(std::string host, std::span<const std::string> components,
                              CurrentDirectoryEntries* entries = nullptr) {
    for (const std::string& component : components) {
        if (component == ".") {
            continue;
        }
        if (component == "..") {
            if (host == "/") {
                return not_found();
            }
            host = parent_of(host);
            entries = nullptr;
            continue;
        }
        const std::optional<std::string> name = common::dos::normal_dos_name(component);
        if (!name) {
            return ErrorNumber::bad_file_name;
        }
        const Result<std::optional<std::string>> found =
            entries != nullptr ? entries->look_up(*name) : look_up(host, *name);
        entries = nullptr;
        if (!found.ok()) {
            return found.failure();
        }
        if (!found.value()) {
            return not_found();
        }
        host = join_host_path(host, *found.value());
    }
    return host;
}

// The host path reached by the first `count` components of `path`.
Result<std::string> walk(const DosPath& path, std::size_t count) {
    if (path.drive != common::dos::dos_drive) {
        return not_found();
    }
    std::string host = "/";
    if (!path.from_root) {
        Result<std::string> current = current_host_directory();
        if (!current.ok()) {
            return current.failure();
        }
        host = std::move(current).value();
    }
    return walk_from(std::move(host), std::span(path.components).first(count));
}

}  // namespace

Result<std::string> current_host_directory() {
    // The system sizes the buffer to the path, however long.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    if (current == nullptr) {
        return failure_or(errno, ErrorNumber::device_unavailable);
    }
    return std::string(current.get());
}

Result<std::string> dos_form_of_directory(const std::string& host_directory) {
    std::string dos_form;
    std::string parent = "/";
    for (const std::string& component : host_components(host_directory)) {
        const Result<std::string> name = dos_name_of(parent, component);
        if (!name.ok()) {
            return name.failure();
        }
        if (name.value().empty()) {
            return ErrorNumber::file_not_found;  // no 8.3 name was left for it
        }
        if (!dos_form.empty()) {
            dos_form += '\\';
        }
        dos_form += name.value();
        parent = join_host_path(parent, component);
    }
    return dos_form;
}

Result<std::string> host_path_of(std::string_view dos_path) {
    const DosPath path = common::dos::split_dos_path(dos_path);
    return walk(path, path.components.size());
}

Result<std::string> host_path_from(const std::string& current_host_directory,
                                   std::string_view relative_dos_path,
                                   CurrentDirectoryEntries* entries) {
    return walk_from(current_host_directory,
                     common::dos::split_dos_path(relative_dos_path).components, entries);
}

Result<WritePlace> place_for_writing(std::string_view dos_path) {
    const DosPath path = common::dos::split_dos_path(dos_path);
    if (path.components.empty() || path.components.back() == "." ||
        path.components.back() == ".." || common::dos::is_dos_separator(dos_path.back())) {
        return ErrorNumber::path_file_access_error;  // a directory is no file to write
    }
    const Result<std::string> directory = walk(path, path.components.size() - 1);
    if (!directory.ok()) {
        return directory.failure();
    }
    if (const std::optional<DosDevice> device = common::dos::device_named(path.components.back())) {
        // A device is found in every directory, but only in a directory.
        struct stat status {};
        if (::stat(directory.value().c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return ErrorNumber::file_not_found;
        }
        return WritePlace{device, {}, std::nullopt, {}};
    }
    const std::optional<std::string> name = common::dos::normal_dos_name(path.components.back());
    if (!name) {
        return ErrorNumber::bad_file_name;
    }
    Result<HostDirectory> opened = HostDirectory::open(directory.value());
    if (!opened.ok()) {
        return opened.failure();
    }
    HostDirectory held = std::move(opened).value();
    const Result<std::optional<std::string>> found = held.look_up(*name);
    if (!found.ok()) {
        return found.failure();
    }
    std::string host_name = found.value() ? *found.value() : common::dos::host_name_for(*name);
    std::string host_path = join_host_path(directory.value(), host_name);
    return WritePlace{std::nullopt, std::move(host_path), std::move(held), std::move(host_name)};
}

}  // namespace platform::dos
