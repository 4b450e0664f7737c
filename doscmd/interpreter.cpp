#include "doscmd/interpreter.hpp"

#include <memory>
#include <optional>
#include <string>

#include "doscmd/command_line.hpp"
#include "doscmd/dir_command.hpp"
#include "doscmd/help_text.hpp"
#include "doscmd/input_lines.hpp"
#include "doscmd/output.hpp"

namespace doscmd {

namespace {

using platform::dos::CommandHost;
using platform::dos::DirectoryHost;
using platform::dos::RedirectionTarget;
using platform::dos::WriteFault;

void say(CommandHost& host, std::string_view message) {
    Output messages(host.standard_error());
    messages.write(message);
    messages.write("\r\n");
}

// What a failed write into a redirection file says.
std::string_view write_failure_message(WriteFault fault) {
    switch (fault) {
        case WriteFault::disk_full:
            return "Insufficient disk space";
        case WriteFault::device:
            break;
    }
    return "Write fault error writing drive C";
}

void show_prompt(CommandHost& host) {
    const std::optional<std::string> directory = host.current_directory_dos_form();
    Output out(host.standard_output());
    out.write("C:\\" + directory.value_or(std::string()) + ">");
}

constexpr int success_status = 0;
constexpr int failure_status = 1;

}  // namespace

LineOutcome run_command_line(std::string_view line, CommandHost& host, DirectoryHost& directories) {
    const CommandLine command = parse_command_line(line);
    std::unique_ptr<RedirectionTarget> redirected;
    if (command.output) {
        redirected = host.open_redirection(command.output->target, command.output->append);
        if (!redirected) {
            say(host, "File creation error");
            return LineOutcome::failed;
        }
    }
    if (command.command.empty()) {
        // A redirection alone has made its file; a blank line has done nothing.
        return command.output ? LineOutcome::succeeded : LineOutcome::nothing;
    }
    if (is_command(command.command, "EXIT")) {
        return LineOutcome::exit;
    }
    if (is_command(command.command, "DIR")) {
        Output out(redirected ? *redirected : host.standard_output());
        const bool listed = run_dir(command.arguments, out, directories);
        out.flush();
        if (!out.failure()) {
            return listed ? LineOutcome::succeeded : LineOutcome::failed;
        }
        // A listing cut short must not be read as a whole one. Standard output
        // (CON included) is the console, where text that cannot be written is
        // lost; the command has failed all the same.
        if (redirected && redirected->kind() == RedirectionTarget::Kind::file) {
            redirected->undo_writes();
            say(host, write_failure_message(*out.failure()));
            return LineOutcome::write_failed;
        }
        return LineOutcome::failed;
    }
    say(host, "Bad command or file name");
    return LineOutcome::failed;
}

int run_interpreter(std::string_view argument_text, CommandHost& host, DirectoryHost& directories) {
    if (const std::optional<std::string> answer = answer_to_argument_text(argument_text)) {
        Output out(host.standard_output());
        out.write(*answer);
        out.flush();
        return out.failure() ? failure_status : success_status;
    }
    if (const std::optional<std::string> line = command_of(argument_text)) {
        switch (run_command_line(*line, host, directories)) {
            case LineOutcome::failed:
            case LineOutcome::write_failed:
                return failure_status;
            case LineOutcome::succeeded:
            case LineOutcome::nothing:
            case LineOutcome::exit:
                break;
        }
        return success_status;
    }
    // As a shell's: the status of the last command run.
    int status = success_status;
    const bool on_terminal = host.input_is_terminal();
    InputLines input(host.standard_input());
    while (true) {
        if (on_terminal) {
            show_prompt(host);
        }
        const std::optional<std::string> line = input.next();
        if (!line) {
            return status;
        }
        switch (run_command_line(*line, host, directories)) {
            case LineOutcome::succeeded:
                status = success_status;
                break;
            case LineOutcome::failed:
                status = failure_status;
                break;
            case LineOutcome::nothing:
                break;
            case LineOutcome::exit:
                return status;
            case LineOutcome::write_failed:
                return failure_status;
        }
    }
}

}  // namespace doscmd
