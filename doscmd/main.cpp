// doscmd: the command interpreter that the launcher runs. Its argument text is
// argv[1] (the launcher hands the whole text as one argument); further arguments,
// as a shell would split the text, are joined again with single blanks.
#include <csignal>
#include <string>

#include "doscmd/interpreter.hpp"
#include "platform/dos/posix_command_host.hpp"
#include "platform/dos/posix_directory_host.hpp"
#include "platform/runtime/standard_handles.hpp"

int main(int argc, char** argv) {
    // Before the redirection file or the directory of DIR is opened: on a closed
    // standard error a redirection file would receive the messages.
    platform::fill_closed_standard_handles();
    // A file size limit makes a write fail (EFBIG) rather than end the process,
    // so that the file can be put back as it was found.
    (void)std::signal(SIGXFSZ, SIG_IGN);

    std::string argument_text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            argument_text += ' ';
        }
        argument_text += argv[i];
    }
    platform::dos::PosixCommandHost host;
    platform::dos::PosixDirectoryHost directories;
    return doscmd::run_interpreter(argument_text, host, directories);
}
