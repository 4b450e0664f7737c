#include "platform/window/gpu_evidence.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

// Node names in numeric order: renderD128, renderD129, ... (equal lengths).
std::vector<std::string> render_node_names(const std::string& directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), &closedir);
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.starts_with("renderD")) {
            names.emplace_back(name);
        }
    }
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

bool can_be_opened(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// The last part of the path that the link `path` holds; "?" when unreadable.
std::string link_target_name(const std::string& path) {
    std::array<char, 4096> target{};
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
        return "?";
    }
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    const std::size_t slash = text.rfind('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

}  // namespace

std::vector<std::string> openable_render_node_drivers(const std::string& directory,
                                                      const std::string& drivers_at) {
    std::vector<std::string> drivers;
    for (const std::string& name : render_node_names(directory)) {
        if (can_be_opened((directory + "/") += name)) {
            drivers.push_back(link_target_name(((drivers_at + "/") += name) += "/device/driver"));
        }
    }
    return drivers;
}

bool is_software_kernel_driver(std::string_view driver) {
    return driver == "vgem" || driver == "vkms";
}

std::optional<std::string> first_gpu_driver(const std::vector<std::string>& drivers) {
    const auto gpu = std::ranges::find_if(
        drivers, [](const std::string& driver) { return !is_software_kernel_driver(driver); });
    return gpu == drivers.end() ? std::nullopt : std::optional<std::string>(*gpu);
}

}  // namespace platform
