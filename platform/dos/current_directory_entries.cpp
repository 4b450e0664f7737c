#include "platform/dos/current_directory_entries.hpp"

namespace platform::dos {

common::Result<std::optional<std::string>> CurrentDirectoryEntries::look_up(
    std::string_view dos_name) {
    if (!directory_) {
        common::Result<HostDirectory> opened = HostDirectory::open(".");
        if (!opened.ok()) {
            return opened.failure();
        }
        directory_.emplace(std::move(opened).value());
    }
    return directory_->look_up(dos_name);
}

void CurrentDirectoryEntries::entry_removed(std::string_view host_name) {
    if (directory_) {
        directory_->entry_removed(host_name);
    }
}

void CurrentDirectoryEntries::entry_made(std::string_view host_name) {
    if (directory_) {
        directory_->entry_made(host_name);
    }
}

}  // namespace platform::dos
