#include "launcher/hand_over.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/dos/dos_path.hpp"
#include "launcher/command_text.hpp"
#include "launcher/load_failure.hpp"
#include "launcher/program_path.hpp"

namespace launcher {

using common::ErrorNumber;

void HandOver::command_run(std::string_view command_text, common::CallSite at) {
    const std::optional<common::Text> arguments = argument_text(command_text);
    if (!arguments) {
        runtime_.fatal({ErrorNumber::illegal_function_call, common::Text(command_text),
                        "Command line over " + std::to_string(command_text_limit) + " characters"},
                       at.location());
    }
    const std::vector<common::Text> environment = system_.environment();
    const common::Text interpreter = interpreter_path(environment);
    // Started as some launcher's interpreter (a copy of the launcher, or a
    // script that runs it), this launcher would run that interpreter again, and
    // it this launcher, without end: the chain stops here, at its second level.
    if (runs_as_interpreter(environment)) {
        runtime_.fatal({ErrorNumber::illegal_function_call, "COMSPEC " + interpreter,
                        "Leads back to a launcher (it would start itself without end)"},
                       at.location());
    }

    runtime_.hand_back();
    const common::Failure run = system_.run_interpreter(interpreter, *arguments);
    runtime_.take_back();

    // What the command did is never examined: a missing listing shows only when
    // the listing is opened.
    runtime_.fatal_on_failure(run, at);
}

void HandOver::program_start(std::string_view file_name, common::CallSite at) {
    const common::Text program_path = runtime_.value_or_fatal(
        resolve_program_path(file_name, common::dos::dos_drive,
                             [this](char drive) { return system_.current_directory(drive); })
            .about(file_name),
        at);
    const common::dos::ExaminedProgram program =
        runtime_.value_or_fatal(system_.examine_program(program_path), at);

    // From here on there is no way back.
    runtime_.clean_up();
    const common::dos::LoadFailed failed = system_.load_program(program);
    const LoadFailureEnd end = load_failure_end(failed.failure);
    // The release gave the program SIGPIPE as it was at start; the message of a
    // failed load must not kill the process instead of ending it with its code.
    process_.ignore_broken_pipe();
    console_.write(end.message);
    // The message never says which file; the line on standard error does.
    runtime_.write_diagnostic({ErrorNumber::none, common::Text(file_name), failed.reason});
    process_.exit(end.exit_code);
    std::abort();  // exit never returns; the compiler cannot see that through the interface
}

}  // namespace launcher
