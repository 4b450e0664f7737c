// doscmd: the command interpreter that the launcher runs. Its argument text is
// argv[1] (the launcher hands the whole text as one argument); further arguments,
// as a shell would split the text, are joined again with single blanks.
#include <pthread.h>

#include <csignal>
#include <new>
#include <string>

#include "doscmd/interpreter.hpp"
#include "platform/dos/posix_command_host.hpp"
#include "platform/dos/posix_directory_host.hpp"
#include "platform/runtime/standard_handles.hpp"

namespace {

// DIR's helper threads only examine entries: a small stack each, instead of one
// as large as the main thread's (8 MiB), so that under a limit of address space
// the threads do not take what the listing needs.
constexpr std::size_t helper_stack_bytes = std::size_t{256} * 1024;

void use_small_thread_stacks() {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return;
    }
    if (::pthread_attr_setstacksize(&attributes, helper_stack_bytes) == 0) {
        (void)::pthread_setattr_default_np(&attributes);
    }
    (void)::pthread_attr_destroy(&attributes);
}

}  // namespace

int main(int argc, char** argv) {
    // Output into a closed pipe is lost and the exit status stays: nothing may
    // write before this.
    (void)std::signal(SIGPIPE, SIG_IGN);
    // Before the redirection file or the directory of DIR is opened: on a closed
    // standard error a redirection file would receive the messages.
    platform::fill_closed_standard_handles();
    // A file size limit makes a write fail (EFBIG) rather than end the process,
    // so that the file can be put back as it was found.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    use_small_thread_stacks();

    platform::dos::PosixCommandHost host;
    platform::dos::PosixDirectoryHost directories;
    std::string argument_text;
    try {
        for (int i = 1; i < argc; ++i) {
            if (i > 1) {
                argument_text += ' ';
            }
            argument_text += argv[i];
        }
    } catch (const std::bad_alloc&) {
        return doscmd::report_insufficient_memory(host);
    }
    return doscmd::run_interpreter(argument_text, host, directories);
}
