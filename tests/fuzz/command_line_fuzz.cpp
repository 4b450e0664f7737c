// The interpreter's command lines over any text: the parse holds words without
// blanks or signs, the redirection target is one word after the last ">" or
// ">>", writing the parse out again and parsing that gives the same parse, and
// "/C" hands on the command line unchanged. The patterns and paths that DIR and
// a redirection take from the words are formed from them without fault.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/dos/dos_path.hpp"
#include "doscmd/command_line.hpp"
#include "doscmd/name_pattern.hpp"
#include "fuzz_check.hpp"

namespace {

using fuzz::require;

// Feeds arbitrary text to the command-line parser and aborts at the first property that fails. The
// entry point checks the parse first and then the "/C" extraction on the same text. The parse
// check compares the result with facts searched out of the raw line, then writes the parse out and
// parses that again. Pattern matches and device tests have their answers dropped, since there it
// only matters that the calls get through.
bool holds_no_sign(std::string_view word) {
    return word.find_first_of(" \t><|") == std::string_view::npos;
}

// A word holds a "/" only at its start, as in "dir/w".
bool slash_only_first(std::string_view word) {
    // Searching from index 1 lets a leading "/" pass: "/w" is accepted and "a/b" is not. Words of
    // one character or none pass too.
    return word.find('/', 1) == std::string_view::npos;
}

// The redirection goes last wherever it stood in the line, so the round trip compares parses and
// not texts.
std::string written_out(const doscmd::CommandLine& parsed) {
    std::string line = parsed.command;
    for (const std::string& argument : parsed.arguments) {
        line += ' ';
        line += argument;
    }
    if (parsed.output) {
        line += parsed.output->append ? " >> " : " > ";
        line += parsed.output->target;
    }
    return line;
}

void check_parse(std::string_view line) {
    const doscmd::CommandLine parsed = doscmd::parse_command_line(line);
    require(holds_no_sign(parsed.command) && slash_only_first(parsed.command),
            "the command word is one word");
    // A blank line passes as well, because all_of holds for an empty argument list.
    require(!parsed.command.empty() || std::all_of(parsed.arguments.begin(), parsed.arguments.end(),
                                                   [](const std::string& argument) {
                                                       return argument.size() == 1 &&
                                                              !holds_no_sign(argument);
                                                   }),
            "without a command word only signs are left");
    for (const std::string& argument : parsed.arguments) {
        require(!argument.empty(), "no empty argument");
        require((argument.size() == 1 && (argument == "<" || argument == "|")) ||
                    (holds_no_sign(argument) && slash_only_first(argument)),
                "an argument is one word or one sign");
    }
    require(parsed.output.has_value() == (line.find('>') != std::string_view::npos),
            "a redirection exactly when the line holds \">\"");
    if (parsed.output) {
        const std::string& target = parsed.output->target;
        require(holds_no_sign(target), "the target is one word, a DOS path (\"/\" in it too)");
        const std::size_t last_sign = line.rfind('>');
        // When only blanks follow the sign this is npos; the clamp to the line's size below then
        // gives an empty rest, where substr would otherwise throw.
        const std::size_t after = line.find_first_not_of(" \t", last_sign + 1);
        require(target == line.substr(std::min(after, line.size()), target.size()),
                "the target is the word after the last \">\"");
        // A run of signs pairs up from its start: ">>>" is ">>" and then ">".
        const std::size_t run_start = line.find_last_not_of('>', last_sign);
        // For "a>>>b" the last sign is at 3 and the run starts after index 0, so the run is 3 - 1
        // + 1 = 3, which is odd: no append. A line starting with ">>" has no character before the
        // run, giving 1 - 0 + 1 = 2: append.
        const std::size_t run =
            last_sign - (run_start == std::string_view::npos ? 0 : run_start + 1) + 1;
        require(parsed.output->append == (run % 2 == 0), "\">>\" appends, \">\" does not");
        const common::dos::DosPath path = common::dos::split_dos_path(target);
        for (const std::string& component : path.components) {
            require(!component.empty(), "a path component of the target is never empty");
            static_cast<void>(common::dos::device_named(component));
        }
    }
    require(doscmd::parse_command_line(written_out(parsed)) == parsed,
            "the parse written out parses to itself");

    for (const std::string& argument : parsed.arguments) {
        if (const auto fields = doscmd::pattern_fields(argument)) {
            require(fields->size() == 11, "a pattern has 11 fields");
            for (const std::string_view name : {"DATA01.EXE", "TEMP", "KALDOVER.SWP", ".", ".."}) {
                static_cast<void>(doscmd::matches(name, *fields));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    check_parse(line);

    const std::optional<std::string> command = doscmd::command_of("/C " + std::string(line));
    const std::size_t first = line.find_first_not_of(" \t");
    // Blanks after the text stay in the command. A text of blanks alone must still give a command,
    // an empty one.
    require(command && *command == line.substr(std::min(first, line.size())),
            "\"/C\" hands on the rest of the text after its blanks");
    if (const std::optional<std::string> own = doscmd::command_of(line)) {
        // The order of these tests matters: npos is ruled out before substr, and the length of 2
        // before the character after "/" is read.
        require(first != std::string_view::npos && line.substr(first, 2).size() == 2 &&
                    line[first] == '/' && (line[first + 1] == 'C' || line[first + 1] == 'c'),
                "only a text that begins with \"/C\" holds a command line");
    }
    return 0;
}
