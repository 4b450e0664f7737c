// The interpreter's command lines from its standard input: a line ends at LF, a
// CR right before it goes, and a line keeps its first 127 characters however
// long it is; a line longer than the reader's buffer shows the rule across
// refills, and so does input that comes in small pieces.
#include "doscmd/input_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "string_source.hpp"

namespace {

std::vector<std::string> lines_of_input(const std::string& bytes, std::size_t chunk) {
    test_support::StringSource source(bytes, chunk);
    doscmd::InputLines input(source);
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = input.next()) {
        lines.push_back(*line);
    }
    return lines;
}

TEST(DoscmdInput, LinesKeepTheFirst127Characters) {
    using Lines = std::vector<std::string>;
    const std::string kept(127, 'k');
    struct Case {
        const char* name;
        std::string bytes;
        Lines want;
    };
    const Case cases[] = {
        {"LF and CR LF", "dir\r\nexit\n", {"dir", "exit"}},
        {"a CR elsewhere stays", "a\rb\n\r\n", {"a\rb", ""}},
        {"empty lines", "\n\n", {"", ""}},
        {"no input", "", {}},
        {"a last line without LF", "dir", {"dir"}},
        {"127 characters and CR LF", kept + "\r\nnext\n", {kept, "next"}},
        {"the 128th character goes", kept + "x\nnext\n", {kept, "next"}},
        {"126 characters and CR LF", kept.substr(1) + "\r\n", {kept.substr(1)}},
        {"10,000 characters, over two buffers",
         kept + std::string(10'000, 'x') + "\r\nnext\r\n",
         {kept, "next"}},
        {"a long last line without LF", kept + std::string(10'000, 'x'), {kept}},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{5}}) {
            EXPECT_EQ(lines_of_input(c.bytes, chunk), c.want) << c.name << ", pieces of " << chunk;
        }
    }
}

}  // namespace
