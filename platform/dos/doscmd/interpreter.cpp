#include "platform/dos/doscmd/interpreter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/dos/descriptor.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/doscmd/command_line.hpp"
#include "platform/dos/doscmd/dir_command.hpp"
#include "platform/dos/doscmd/input_lines.hpp"
#include "platform/dos/doscmd/output.hpp"

namespace doscmd {

namespace {

void say(std::string_view message) {
    Output messages(STDERR_FILENO);
    messages.write(message);
    messages.write("\r\n");
}

// The file that ">" or ">>" names, created under the DOS name rules. Nothing when
// it cannot be created.
std::optional<platform::dos::Descriptor> open_redirection(const Redirection& redirection) {
    const platform::dos::Result<std::string> host =
        platform::dos::host_path_for_writing(redirection.target);
    if (!host.ok()) {
        return std::nullopt;
    }
    const int mode = redirection.append ? O_APPEND : O_TRUNC;
    platform::dos::Descriptor fd(::open(
        host.value().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | mode, 0666));
    if (!fd.is_open()) {
        return std::nullopt;
    }
    return fd;
}

void show_prompt() {
    const platform::dos::Result<std::string> directory =
        platform::dos::current_directory_dos_form();
    Output out(STDOUT_FILENO);
    out.write("C:\\" + (directory.ok() ? directory.value() : std::string()) + ">");
}

}  // namespace

bool run_command_line(std::string_view line) {
    const CommandLine command = parse_command_line(line);
    std::optional<platform::dos::Descriptor> redirected;
    if (command.output) {
        redirected = open_redirection(*command.output);
        if (!redirected) {
            say("File creation error");
            return true;
        }
    }
    if (command.command.empty()) {
        return true;
    }
    if (is_command(command.command, "EXIT")) {
        return false;
    }
    if (is_command(command.command, "DIR")) {
        Output out(redirected ? redirected->get() : STDOUT_FILENO);
        run_dir(command.arguments, out);
        return true;
    }
    say("Bad command or file name");
    return true;
}

int run_interpreter(std::string_view argument_text) {
    if (const std::optional<std::string> line = command_of(argument_text)) {
        run_command_line(*line);
        return 0;
    }
    const bool on_terminal = ::isatty(STDIN_FILENO) == 1;
    InputLines input(STDIN_FILENO);
    while (true) {
        if (on_terminal) {
            show_prompt();
        }
        const std::optional<std::string> line = input.next();
        if (!line || !run_command_line(*line)) {
            return 0;
        }
    }
}

}  // namespace doscmd
