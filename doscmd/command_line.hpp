// The command lines of the interpreter: the argument text it is started with
// ("/C", a blank, a command line) and one command line split into its command
// word, its arguments and its output redirection. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doscmd {

struct Redirection {
    std::string target;   // a DOS path as written; empty when ">" had no name after it
    bool append = false;  // ">>"

    friend bool operator==(const Redirection&, const Redirection&) = default;
};

struct CommandLine {
    std::string command;                 // the command word as written; empty for a blank line
    std::vector<std::string> arguments;  // a "/" starts a word of its own, as in "dir/w"
    std::optional<Redirection> output;   // the last ">" or ">>" counts

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

CommandLine parse_command_line(std::string_view line);

// The command line of an argument text that begins (after blanks) with "/C" or
// "/c"; nothing for any other text, which starts the interpreter without one.
std::optional<std::string> command_of(std::string_view argument_text);

// Whether the command word names an internal command (letter case ignored).
bool is_command(std::string_view word, std::string_view name);

}  // namespace doscmd
