#include "doscmd/entry_examination.hpp"

#include <algorithm>
#include <functional>
#include <new>
#include <system_error>

namespace doscmd {

namespace {

using common::dos::EntryDetails;
using common::dos::ListedDirectory;

constexpr std::size_t entries_per_thread_at_least = 2048;
constexpr std::size_t most_threads = 8;

void examine(const ListedDirectory& directory, std::span<const std::string> names,
             std::span<EntryDetails> details) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        details[i] = directory.details_of(names[i]);
    }
}

}  // namespace

EntryExamination::EntryExamination(const ListedDirectory& directory,
                                   std::span<const std::string> names)
    : directory_(directory), names_(names), details_(names.size()) {
    // The processors are counted only for a directory large enough to share out:
    // counting them reads a file of the system.
    if (names.size() / entries_per_thread_at_least < 2) {
        return;  // examined by results() itself
    }
    const std::size_t threads =
        std::min({names.size() / entries_per_thread_at_least,
                  std::size_t{std::thread::hardware_concurrency()}, most_threads});
    if (threads < 2) {
        return;
    }
    const std::size_t slice = (names.size() + threads - 1) / threads;
    std::size_t first = 0;
    // No thread to be had (a process limit, a container's pids limit, no
    // memory for its stack or its state): fewer threads, and results()
    // examines the rest itself. One, the caller's, is enough.
    try {
        helpers_.reserve(threads);
        for (; first < names.size(); first += slice) {
            const std::size_t count = std::min(slice, names.size() - first);
            helpers_.emplace_back(examine, std::cref(directory), names.subspan(first, count),
                                  std::span(details_).subspan(first, count));
        }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    left_from_ = std::min(first, names.size());
}

std::vector<EntryDetails> EntryExamination::results() {
    examine(directory_, names_.subspan(left_from_), std::span(details_).subspan(left_from_));
    helpers_.clear();  // joins them before their results are handed out
    return std::move(details_);
}

}  // namespace doscmd
