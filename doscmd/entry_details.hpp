// What DIR shows of each entry besides its name: directory or file, size and the
// time of the last change. Each entry costs one system call, so in a large
// directory several threads examine the entries while the caller works out the
// names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace doscmd {

struct EntryDetails {
    bool exists = false;  // false when the entry went away while it was listed
    bool is_directory = false;
    std::uint64_t size_bytes = 0;
    std::int64_t modified_s = 0;  // seconds since 1970
};

// One entry of the open directory. A symbolic link shows what it leads to, or
// the link itself when it leads nowhere.
EntryDetails details_of(int directory_fd, const std::string& name);

// The details of all `names`, examined from construction on by helper threads
// as far as they can be started, the rest by results(). `names` and the
// directory must stay as they are until results() has been asked.
class EntryExamination {
  public:
    EntryExamination(int directory_fd, std::span<const std::string> names);
    ~EntryExamination() = default;  // the threads are joined as they go
    EntryExamination(const EntryExamination&) = delete;
    EntryExamination& operator=(const EntryExamination&) = delete;

    // Parallel to `names`.
    std::vector<EntryDetails> results();

  private:
    int directory_fd_;
    std::span<const std::string> names_;
    std::vector<EntryDetails> details_;
    std::size_t left_from_ = 0;  // the names from here on are examined by results()
    std::vector<std::jthread> helpers_;
};

}  // namespace doscmd
