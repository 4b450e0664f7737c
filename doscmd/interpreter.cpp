#include "doscmd/interpreter.hpp"

#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "doscmd/command_line.hpp"
#include "doscmd/dir_command.hpp"
#include "doscmd/input_lines.hpp"
#include "doscmd/output.hpp"
#include "doscmd/redirection.hpp"
#include "platform/dos/dos_path.hpp"

namespace doscmd {

namespace {

void say(std::string_view message) {
    Output messages(STDERR_FILENO);
    messages.write(message);
    messages.write("\r\n");
}

// What a failed write into a redirection file says.
std::string_view write_failure_message(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "Insufficient disk space";
        default:
            return "Write fault error writing drive C";
    }
}

void show_prompt() {
    const common::Result<std::string> directory = platform::dos::current_directory_dos_form();
    Output out(STDOUT_FILENO);
    out.write("C:\\" + (directory.ok() ? directory.value() : std::string()) + ">");
}

}  // namespace

LineOutcome run_command_line(std::string_view line) {
    const CommandLine command = parse_command_line(line);
    std::optional<RedirectionTarget> redirected;
    if (command.output) {
        redirected = RedirectionTarget::open(*command.output);
        if (!redirected) {
            say("File creation error");
            return LineOutcome::done;
        }
    }
    if (command.command.empty()) {
        return LineOutcome::done;
    }
    if (is_command(command.command, "EXIT")) {
        return LineOutcome::exit;
    }
    if (is_command(command.command, "DIR")) {
        Output out(redirected ? redirected->output_fd() : STDOUT_FILENO);
        run_dir(command.arguments, out);
        out.flush();
        // A listing cut short must not be read as a whole one. Standard output
        // (CON included) is the console, where text that cannot be written is lost.
        if (out.failure() != 0 && redirected &&
            redirected->kind() == RedirectionTarget::Kind::file) {
            redirected->undo_writes();
            say(write_failure_message(out.failure()));
            return LineOutcome::write_failed;
        }
        return LineOutcome::done;
    }
    say("Bad command or file name");
    return LineOutcome::done;
}

int run_interpreter(std::string_view argument_text) {
    // A file size limit makes a write fail (EFBIG) rather than end the process,
    // so that the file can be put back as it was found.
    (void)::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<std::string> line = command_of(argument_text)) {
        return run_command_line(*line) == LineOutcome::write_failed ? 1 : 0;
    }
    const bool on_terminal = ::isatty(STDIN_FILENO) == 1;
    InputLines input(STDIN_FILENO);
    while (true) {
        if (on_terminal) {
            show_prompt();
        }
        const std::optional<std::string> line = input.next();
        if (!line) {
            return 0;
        }
        switch (run_command_line(*line)) {
            case LineOutcome::done:
                break;
            case LineOutcome::exit:
                return 0;
            case LineOutcome::write_failed:
                return 1;
        }
    }
}

}  // namespace doscmd
