// Outside text in a diagnostic line: controls of either range escaped, the
// backslash too, every printable character of a name kept as it was.
#include "common/printable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(Printable, EscapesControlsOnly) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        {"a plain name", "data01.exe", "data01.exe"},
        {"nothing", "", ""},
        {"line end", "x\ny", "x\\ny"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", "\\e[2J\\e]0;title\\x07"},
        {"NUL", "a\0b"sv, "a\\x00b"},
        {"other C0 controls", "\x01\x08\x1f", "\\x01\\x08\\x1f"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"a DOS path keeps its backslashes", "C:\\DATA\\X.TXT", "C:\\DATA\\X.TXT"},
        {"blank and tilde are printable", " ~", " ~"},
        {"UTF-8 letters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"no-break space", "\xc2\xa0", "\xc2\xa0"},
        {"UTF-8 form of a C1 control (CSI)",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"UTF-8 form of NEL",
         "a\xc2\x85"
         "b",
         "a\\xc2\\x85b"},
        {"a lone C1 byte (8-bit CSI)",
         "\x9b"
         "31m",
         "\\x9b31m"},
        {"a Latin-1 letter", "caf\xe9", "caf\xe9"},
        {"a sequence cut short", "\xe2\x82", "\xe2\\x82"},
        {"overlong forms of ESC are no sequence", "\xc0\x9b \xe0\x80\x9b",
         "\xc0\\x9b \xe0\\x80\\x9b"},
        {"a surrogate is no sequence", "\xed\xa0\x80", "\xed\xa0\\x80"},
        {"beyond U+10FFFF is no sequence", "\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::printable(c.text), c.want) << c.name;
    }
}

// The text that an escaped line stands for, read back; nothing when the line
// holds a backslash that is no escape.
std::optional<std::string> read_back(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (++i == line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'e':
                text += '\x1b';
                break;
            case 'x':
                if (line.size() - i < 3) {
                    return std::nullopt;
                }
                text +=
                    static_cast<char>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16));
                i += 2;
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

// Whatever the bytes, the line has no control of the C0 range or DEL left, and
// a text without backslashes (which are kept as they are) can be read back
// from it exactly.
TEST(Printable, LeavesNoControlAndCanBeReadBack) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            const auto drawn = static_cast<char>(byte(random));
            text += drawn == '\\' ? '/' : drawn;
        }
        const std::string line = common::printable(text);
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            ASSERT_TRUE(b >= 0x20 && b != 0x7f) << "byte " << int{b} << " left in " << line;
        }
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const auto next = static_cast<unsigned char>(line[i + 1]);
            ASSERT_FALSE(line[i] == '\xc2' && next >= 0x80 && next <= 0x9f)
                << "C1 left in " << line;
        }
        ASSERT_EQ(read_back(line), text) << line;
    }
}

}  // namespace
