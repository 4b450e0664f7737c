// kaldover: lists the current directory through the command interpreter, looks
// for the saved-state file KALDOVER.SWP in the listing and replaces itself with
// data01.exe or data02.exe, chosen by the resume code in that file.
#include <span>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "launcher/hand_over.hpp"
#include "launcher/launcher_files.hpp"
#include "launcher/launcher_flow.hpp"
#include "launcher/open_file_table.hpp"
#include "platform/dos/current_directory_entries.hpp"
#include "platform/dos/linux_process_control.hpp"
#include "platform/dos/posix_dos_files.hpp"
#include "platform/runtime/linux_process.hpp"
#include "platform/runtime/terminal_console.hpp"

int main(int argc, char** argv) {
    platform::TerminalConsole console;
    platform::LinuxProcess process;
    // The listing, the saved-state file and the program are found from one
    // read of the working directory after the command run.
    platform::dos::CurrentDirectoryEntries current_entries;
    platform::dos::PosixDosFiles dos_files(current_entries);
    platform::dos::LinuxProcessControl system(std::span(argv, static_cast<std::size_t>(argc)),
                                              current_entries);
    launcher::OpenFileTable open_files;
    common::Runtime runtime(common::kaldover_module_name, {console, process, &open_files});
    runtime.start_up();

    launcher::LauncherFiles files(runtime, dos_files, open_files);
    launcher::HandOver hand_over(runtime, console, process, system);
    launcher::run_launcher(files, hand_over);
}
