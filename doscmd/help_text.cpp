#include "doscmd/help_text.hpp"

#include "common/version.hpp"

namespace doscmd {

namespace {

constexpr std::string_view interpreter_help =
    "doscmd, the command interpreter that kaldover runs.\n"
    "\n"
    "doscmd [/C command line]\n"
    "doscmd /? | --help | --version\n"
    "\n"
    "  /C command line  runs the command line, then ends.\n"
    "  (none)           reads command lines from standard input until EXIT or the end\n"
    "                   of the input, with a prompt when the input is a terminal.\n"
    "\n"
    "Commands:\n"
    "  DIR [drive:][path][name]  lists a directory (DIR /? tells more)\n"
    "  EXIT                      ends the interpreter\n"
    "Output redirection, made before the command runs:\n"
    "  > name    into a new or emptied file     >> name  added to the end of the file\n"
    "  > NUL     discarded                      > CON    standard output\n"
    "Names are DOS 8.3 names on drive C:, the host's root; \\ and / part the\n"
    "components of a path. The interpreter's own messages go to standard error;\n"
    "DIR's (File not found, Invalid switch, ...) go where its listing goes.\n"
    "\n"
    "Exit status: 0 when the command succeeded (from standard input: every command\n"
    "line); 1 when one failed: a bad command, a DIR that found or could list nothing,\n"
    "a redirection file that could not be made or written; 8 when memory ran out.\n"
    "Text lost on standard output, the console, is no failure.\n";

constexpr std::string_view dir_help =
    "Lists the entries of a directory: name, extension, size or <DIR>, date and time.\n"
    "\n"
    "DIR [drive:][path][name]\n"
    "\n"
    "  [drive:][path]  the directory to list; the current one when left out.\n"
    "  [name]          the entries to list: * stands for the rest of the name or the\n"
    "                  extension, ? for one character; a name without an extension\n"
    "                  stands for every extension. A name that is a directory lists it.\n"
    "\n"
    "Only drive C: exists. Host names that begin with a dot are not listed, and names\n"
    "that are no 8.3 names show as their aliases (ALONGN~1.TEX).\n";

// Each LF of `text` as CR LF.
std::string in_dos_lines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

std::string_view without_blanks_around(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::string> answer_to_argument_text(std::string_view argument_text) {
    const std::string_view word = without_blanks_around(argument_text);
    if (word == "/?") {
        return in_dos_lines(interpreter_help);
    }
    if (word == "--help") {
        return std::string(interpreter_help);
    }
    if (word == "--version") {
        return "doscmd " + std::string(common::program_version) + "\n";
    }
    return std::nullopt;
}

std::string dir_help_text() {
    return in_dos_lines(dir_help);
}

}  // namespace doscmd
