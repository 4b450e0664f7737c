#include "launcher/launcher_files.hpp"

namespace launcher {

void LauncherFiles::open_listing(std::string_view name, common::CallSite at) {
    open_files_.listing = runtime_.value_or_fatal(files_.open_for_line_input(name), at);
}

common::Text LauncherFiles::read_line(std::size_t columns_kept, common::CallSite at) {
    return runtime_.value_or_fatal(open_files_.listing->read_line(columns_kept), at);
}

bool LauncherFiles::end_of_listing(common::CallSite at) {
    return runtime_.value_or_fatal(open_files_.listing->at_end(), at);
}

void LauncherFiles::open_state_file(std::string_view name, std::size_t record_bytes,
                                    common::CallSite at) {
    open_files_.state_file =
        runtime_.value_or_fatal(files_.open_for_random_access(name, record_bytes), at);
}

common::Integer LauncherFiles::read_integer(int record, common::CallSite at) {
    return runtime_.value_or_fatal(open_files_.state_file->read_integer(record), at);
}

void LauncherFiles::delete_file(std::string_view name, common::CallSite at) {
    runtime_.fatal_on_failure(files_.delete_file(name), at);
}

}  // namespace launcher
