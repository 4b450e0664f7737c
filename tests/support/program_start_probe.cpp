// The launcher's program start with the real platform, for a file name the
// launcher itself never uses: program_start_probe NAME.
#include <span>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "launcher/hand_over.hpp"
#include "launcher/open_file_table.hpp"
#include "platform/dos/linux_process_control.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/terminal_console.hpp"

int main(int argc, char** argv) {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    platform::dos::LinuxProcessControl system(std::span(argv, static_cast<std::size_t>(argc)));
    launcher::OpenFileTable open_files;
    common::Runtime runtime(common::kaldover_module_name, {console, process, &open_files});
    runtime.start_up();
    launcher::HandOver hand_over(runtime, console, process, system);
    hand_over.program_start(argc > 1 ? argv[1] : "");
}
