#include "launcher/launcher_flow.hpp"

#include "common/text.hpp"
#include "launcher/choice_table.hpp"
#include "launcher/listing_scan.hpp"

namespace launcher {

void run_launcher(LauncherFiles& files, HandOver& hand_over) {
    hand_over.command_run(common::Text(listing_command) + common::Text(listing_redirection));
    files.open_listing(listing_file_name);
    for (int heading = 1; heading <= listing_heading_lines; ++heading) {
        files.read_line(0);
    }
    while (true) {
        if (files.end_of_listing()) {
            files.close_listing();
            files.delete_file(listing_file_name);
            hand_over.program_start(default_program);
        }
        const common::Text line = files.read_line(listing_columns_examined);
        switch (examine_listing_line(line)) {
            case ListingLine::summary:
                files.close_listing();
                files.delete_file(listing_file_name);
                hand_over.program_start(default_program);
            case ListingLine::state_file_entry:
                files.close_listing();
                files.delete_file(listing_file_name);
                saved_state_step(files, hand_over);
            case ListingLine::entry:
                break;
        }
    }
}

void saved_state_step(LauncherFiles& files, HandOver& hand_over) {
    files.open_state_file(state_file_name, state_file_record_bytes);
    const common::Integer resume_code = files.read_integer(1);
    files.close_state_file();
    hand_over.program_start(next_program(resume_code));
}

}  // namespace launcher
