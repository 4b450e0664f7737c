#include "launcher/launcher_flow.hpp"

#include "common/text.hpp"
#include "launcher/choice_table.hpp"
#include "launcher/listing_scan.hpp"

namespace launcher {

namespace {

// Reads the entry lines after the heading until one ends the scan: true at the
// saved-state file's entry, false at the summary line or the end of the listing.
bool listing_names_state_file(LauncherFiles& files) {
    while (!files.end_of_listing()) {
        switch (examine_listing_line(files.read_line(listing_columns_examined))) {
            case ListingLine::state_file_entry:
                return true;
            case ListingLine::summary:
                return false;
            case ListingLine::entry:
                break;
        }
    }
    return false;
}

// However the scan ended, the listing is closed and deleted before the next
// program is chosen: by the saved state when the listing named its file,
// otherwise the first program.
[[noreturn]] void end_scan_and_start(LauncherFiles& files, HandOver& hand_over,
                                     bool state_file_listed) {
    files.close_listing();
    files.delete_file(listing_file_name);
    if (state_file_listed) {
        saved_state_step(files, hand_over);
    } else {
        hand_over.program_start(default_program);
    }
}

}  // namespace

void run_launcher(LauncherFiles& files, HandOver& hand_over) {
    hand_over.command_run(common::Text(listing_command) + common::Text(listing_redirection));
    files.open_listing(listing_file_name);
    for (int heading = 1; heading <= listing_heading_lines; ++heading) {
        files.read_line(0);
    }
    end_scan_and_start(files, hand_over, listing_names_state_file(files));
}

void saved_state_step(LauncherFiles& files, HandOver& hand_over) {
    files.open_state_file(state_file_name, state_file_record_bytes);
    const common::Integer resume_code = files.read_integer(1);
    files.close_state_file();
    hand_over.program_start(next_program(resume_code));
}

}  // namespace launcher
