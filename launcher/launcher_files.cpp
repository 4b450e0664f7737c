#include "launcher/launcher_files.hpp"

namespace launcher {

void LauncherFiles::open_listing(std::string_view name, common::CallSite at) {
    auto opened = files_.open_for_line_input(name);
    if (!opened.ok()) {
        runtime_.fatal(opened.error(), at.location());
    }
    open_files_.listing = std::move(opened).value();
}

common::Text LauncherFiles::read_line(std::size_t columns_kept, common::CallSite at) {
    auto line = open_files_.listing->read_line(columns_kept);
    if (!line.ok()) {
        runtime_.fatal(line.error(), at.location());
    }
    return std::move(line).value();
}

bool LauncherFiles::end_of_listing(common::CallSite at) {
    const auto at_end = open_files_.listing->at_end();
    if (!at_end.ok()) {
        runtime_.fatal(at_end.error(), at.location());
    }
    return at_end.value();
}

void LauncherFiles::open_state_file(std::string_view name, std::size_t record_bytes,
                                    common::CallSite at) {
    auto opened = files_.open_for_random_access(name, record_bytes);
    if (!opened.ok()) {
        runtime_.fatal(opened.error(), at.location());
    }
    open_files_.state_file = std::move(opened).value();
}

common::Integer LauncherFiles::read_integer(int record, common::CallSite at) {
    const auto value = open_files_.state_file->read_integer(record);
    if (!value.ok()) {
        runtime_.fatal(value.error(), at.location());
    }
    return value.value();
}

void LauncherFiles::delete_file(std::string_view name, common::CallSite at) {
    if (const common::Failure failure = files_.delete_file(name)) {
        runtime_.fatal(*failure, at.location());
    }
}

}  // namespace launcher
