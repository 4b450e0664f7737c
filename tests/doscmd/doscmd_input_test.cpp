// The interpreter's command lines from a descriptor: a line ends at LF, a CR
// right before it goes, and a line keeps its first 127 characters however long
// it is; a line longer than the reader's buffer shows the rule across refills.
#include "doscmd/input_lines.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

std::vector<std::string> lines_of_input(const std::string& bytes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    EXPECT_EQ(std::fflush(file.get()), 0);
    std::rewind(file.get());
    doscmd::InputLines input(fileno(file.get()));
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
        EXPECT_EQ(lines_of_input(c.bytes), c.want) << c.name;
    }
}

}  // namespace
