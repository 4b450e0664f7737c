// The launcher's file operations: the listing read line by line, the saved-state
// file read in records, delete by name. A failure raises the fatal error of its
// number at the launcher's own call of the operation, so the report names that
// call even when the failure arose deep inside the file system layer.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/dos/dos_files.hpp"
#include "common/failure_location.hpp"
#include "common/runtime.hpp"
#include "common/text.hpp"
#include "launcher/open_file_table.hpp"

namespace launcher {

class LauncherFiles {
  public:
    LauncherFiles(common::Runtime& runtime, common::dos::DosFiles& files, OpenFileTable& open_files)
        : runtime_(runtime), files_(files), open_files_(open_files) {}

    void open_listing(std::string_view name, common::CallSite at = common::CallSite::here());
    common::Text read_line(std::size_t columns_kept,
                           common::CallSite at = common::CallSite::here());
    bool end_of_listing(common::CallSite at = common::CallSite::here());
    void close_listing() { open_files_.listing.reset(); }

    void open_state_file(std::string_view name, std::size_t record_bytes,
                         common::CallSite at = common::CallSite::here());
    common::Integer read_integer(int record, common::CallSite at = common::CallSite::here());
    void close_state_file() { open_files_.state_file.reset(); }

    void delete_file(std::string_view name, common::CallSite at = common::CallSite::here());

  private:
    common::Runtime& runtime_;
    common::dos::DosFiles& files_;
    OpenFileTable& open_files_;
};

}  // namespace launcher
