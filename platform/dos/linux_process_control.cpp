#include "platform/dos/linux_process_control.hpp"

#include <unistd.h>

#include "common/dos/dos_path.hpp"
#include "platform/dos/host_path.hpp"

namespace platform::dos {

using common::Result;

LinuxProcessControl::LinuxProcessControl(std::span<char* const> arguments) {
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != nullptr; ++i) {
        arguments_.emplace_back(arguments[i]);
    }
}

std::vector<std::string> LinuxProcessControl::environment_copy() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::vector<char*> LinuxProcessControl::pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<common::Text> LinuxProcessControl::environment() {
    return environment_copy();
}

std::optional<common::Text> LinuxProcessControl::current_directory(char drive) {
    if (drive != common::dos::dos_drive) {
        return std::nullopt;
    }
    if (current_) {
        return current_->dos_form;
    }
    Result<std::string> host = current_host_directory();
    if (!host.ok()) {
        return std::nullopt;
    }
    Result<std::string> dos_form = dos_form_of_directory(host.value());
    if (!dos_form.ok()) {
        return std::nullopt;
    }
    current_ = CurrentDirectory{dos_form.value(), std::move(host).value()};
    return std::move(dos_form).value();
}

}  // namespace platform::dos
