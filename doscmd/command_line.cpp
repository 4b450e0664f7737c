#include "doscmd/command_line.hpp"

#include "common/text.hpp"

namespace doscmd {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool ends_word(char c) {
    return is_blank(c) || c == '>' || c == '<' || c == '|';
}

// The word starting at `at`: up to a blank, a redirection sign or a "/", which
// starts a word of its own as in "dir/w".
std::string take_word(std::string_view line, std::size_t& at) {
    const std::size_t start = at;
    while (at < line.size() && !ends_word(line[at]) && !(line[at] == '/' && at > start)) {
        ++at;
    }
    return std::string(line.substr(start, at - start));
}

// The target of a redirection: a DOS path, in which "/" separates components as
// "\" does, so that no switch is ever taken from it.
std::string take_path(std::string_view line, std::size_t& at) {
    const std::size_t start = at;
    while (at < line.size() && !ends_word(line[at])) {
        ++at;
    }
    return std::string(line.substr(start, at - start));
}

void skip_blanks(std::string_view line, std::size_t& at) {
    while (at < line.size() && is_blank(line[at])) {
        ++at;
    }
}

}  // namespace

CommandLine parse_command_line(std::string_view line) {
    CommandLine parsed;
    std::size_t at = 0;
    bool command_taken = false;
    while (true) {
        skip_blanks(line, at);
        if (at >= line.size()) {
            return parsed;
        }
        if (line[at] == '>') {
            Redirection output;
            ++at;
            if (at < line.size() && line[at] == '>') {
                output.append = true;
                ++at;
            }
            skip_blanks(line, at);
            output.target = take_path(line, at);
            parsed.output = std::move(output);
            continue;
        }
        if (ends_word(line[at])) {
            // Input redirection and pipes are not served: the sign stays a word.
            parsed.arguments.emplace_back(1, line[at]);
            ++at;
            continue;
        }
        std::string word = take_word(line, at);
        if (command_taken) {
            parsed.arguments.push_back(std::move(word));
        } else {
            parsed.command = std::move(word);
            command_taken = true;
        }
    }
}

std::optional<std::string> command_of(std::string_view argument_text) {
    std::size_t at = 0;
    skip_blanks(argument_text, at);
    if (argument_text.size() - at < 2 || argument_text[at] != '/' ||
        common::upper_case_byte(argument_text[at + 1]) != 'C') {
        return std::nullopt;
    }
    at += 2;
    skip_blanks(argument_text, at);
    return std::string(argument_text.substr(at));
}

bool is_command(std::string_view word, std::string_view name) {
    return common::equal_ignoring_case(word, name);
}

}  // namespace doscmd
