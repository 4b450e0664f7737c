#include "doscmd/entry_details.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace doscmd {

namespace {

constexpr std::size_t entries_per_thread_at_least = 2048;
constexpr std::size_t most_threads = 8;

void examine(int directory_fd, std::span<const std::string> names,
             std::span<EntryDetails> details) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        details[i] = details_of(directory_fd, names[i]);
    }
}

}  // namespace

EntryDetails details_of(int directory_fd, const std::string& name) {
    struct stat status {};
    if (::fstatat(directory_fd, name.c_str(), &status, 0) != 0 &&
        ::fstatat(directory_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return {};
    }
    const bool is_directory = S_ISDIR(status.st_mode);
    return EntryDetails{true, is_directory,
                        is_directory ? 0U : static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec)};
}

EntryExamination::EntryExamination(int directory_fd, std::span<const std::string> names)
    : directory_fd_(directory_fd), names_(names), details_(names.size()) {
    const std::size_t threads =
        std::min({names.size() / entries_per_thread_at_least,
                  std::size_t{std::thread::hardware_concurrency()}, most_threads});
    if (threads < 2) {
        return;  // examined by results() itself
    }
    helpers_.reserve(threads);
    const std::size_t slice = (names.size() + threads - 1) / threads;
    std::size_t first = 0;
    for (; first < names.size(); first += slice) {
        const std::size_t count = std::min(slice, names.size() - first);
        try {
            helpers_.emplace_back(examine, directory_fd, names.subspan(first, count),
                                  std::span(details_).subspan(first, count));
        } catch (const std::system_error&) {
            // No thread to be had (a process limit, a container's pids limit):
            // results() examines the rest itself.
            break;
        }
    }
    left_from_ = std::min(first, names.size());
}

std::vector<EntryDetails> EntryExamination::results() {
    examine(directory_fd_, names_.subspan(left_from_), std::span(details_).subspan(left_from_));
    helpers_.clear();  // joins them before their results are handed out
    return std::move(details_);
}

}  // namespace doscmd
