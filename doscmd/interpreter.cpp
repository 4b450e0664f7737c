#include "doscmd/interpreter.hpp"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "doscmd/command_line.hpp"
#include "doscmd/dir_command.hpp"
#include "doscmd/help_text.hpp"
#include "doscmd/input_lines.hpp"
#include "doscmd/output.hpp"

namespace doscmd {

namespace {

using common::dos::CommandHost;
using common::dos::DirectoryHost;
using common::dos::RedirectionTarget;
using common::dos::WriteFault;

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

// The command line once its redirection target, if any, is open in
// `redirected`, which the caller holds so that it can undo the writes of a
// command that ran out of memory.
LineOutcome run_parsed(const CommandLine& command, CommandHost& host, DirectoryHost& directories,
                       std::unique_ptr<RedirectionTarget>& redirected) {
    if (command.output) {
        redirected = host.open_redirection(command.output->target, command.output->append);
        if (!redirected) {
            say(host, "File creation error");
            return LineOutcome::failed;
        }
    }
    if (command.command.empty()) {
        return LineOutcome::succeeded;
    }
    if (is_command(command.command, "EXIT")) {
        return LineOutcome::exit;
    }
    if (is_command(command.command, "DIR")) {
        Output out(redirected ? *redirected : host.standard_output());
        const bool listed = run_dir(command.arguments, out, directories);
        out.flush();
        // A listing cut short must not be read as a whole one. Standard output
        // (CON included) is the console, where text that cannot be written is
        // lost and changes nothing.
        if (out.failure() && redirected && redirected->kind() == RedirectionTarget::Kind::file) {
            redirected->undo_writes();
            say(host, write_failure_message(*out.failure()));
            return LineOutcome::write_failed;
        }
        return listed ? LineOutcome::succeeded : LineOutcome::failed;
    }
    say(host, "Bad command or file name");
    return LineOutcome::failed;
}

// The run of run_interpreter, apart from memory that runs out outside a command.
int run_argument_text(std::string_view argument_text, CommandHost& host,
                      DirectoryHost& directories) {
    if (const std::optional<std::string> answer = answer_to_argument_text(argument_text)) {
        // All that was asked for is this text: when it cannot be written, the
        // run failed (unlike a command's output on the console).
        Output out(host.standard_output());
        out.write(*answer);
        out.flush();
        return out.failure() ? failure_status : success_status;
    }
    if (const std::optional<std::string> line = command_of(argument_text)) {
        switch (run_command_line(*line, host, directories)) {
            case LineOutcome::succeeded:
            case LineOutcome::exit:
                return success_status;
            case LineOutcome::failed:
            case LineOutcome::write_failed:
                return failure_status;
            case LineOutcome::out_of_memory:
                return out_of_memory_status;
        }
        return failure_status;
    }
    // The run succeeded when every command line did.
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
                break;
            case LineOutcome::failed:
                status = failure_status;
                break;
            case LineOutcome::exit:
                return status;
            case LineOutcome::write_failed:
                return failure_status;
            // Nothing after it can be relied on: the run ends.
            case LineOutcome::out_of_memory:
                return out_of_memory_status;
        }
    }
}

}  // namespace

int report_insufficient_memory(CommandHost& host) {
    // Straight to the handle: the text needs no memory of its own.
    (void)host.standard_error().write("Insufficient memory\r\n");
    return out_of_memory_status;
}

LineOutcome run_command_line(std::string_view line, CommandHost& host, DirectoryHost& directories) {
    std::unique_ptr<RedirectionTarget> redirected;
    try {
        return run_parsed(parse_command_line(line), host, directories, redirected);
    } catch (const std::bad_alloc&) {
        // What the command wrote before is no whole output: the file goes back
        // as it was found, as after a failed write.
        if (redirected && redirected->kind() == RedirectionTarget::Kind::file) {
            redirected->undo_writes();
        }
        report_insufficient_memory(host);
        return LineOutcome::out_of_memory;
    }
}

int run_interpreter(std::string_view argument_text, CommandHost& host, DirectoryHost& directories) {
    try {
        return run_argument_text(argument_text, host, directories);
    } catch (const std::bad_alloc&) {
        return report_insufficient_memory(host);
    }
}

}  // namespace doscmd
