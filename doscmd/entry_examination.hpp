// What DIR shows of each entry besides its name is one question to the host per
// entry, so in a large directory several threads examine the entries while the
// caller works out the names.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/dos/directory_host.hpp"

namespace doscmd {

// The details of all `names`, examined from construction on by helper threads
// as far as they can be started, the rest by results(). `names` and the
// directory must stay as they are until results() has been asked.
class EntryExamination {
  public:
    EntryExamination(const common::dos::ListedDirectory& directory,
                     std::span<const std::string> names);
    ~EntryExamination() = default;  // the threads are joined as they go
    EntryExamination(const EntryExamination&) = delete;
    EntryExamination& operator=(const EntryExamination&) = delete;

    // Parallel to `names`.
    std::vector<common::dos::EntryDetails> results();

  private:
    const common::dos::ListedDirectory& directory_;
    std::span<const std::string> names_;
    std::vector<common::dos::EntryDetails> details_;
    std::size_t left_from_ = 0;  // the names from here on are examined by results()
    std::vector<std::jthread> helpers_;
};

}  // namespace doscmd
