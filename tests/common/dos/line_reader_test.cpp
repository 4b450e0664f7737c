// The line reader over byte strings, read in chunks of every small size so that
// each rule is also met across a chunk boundary.
#include "common/dos/line_reader.hpp"

#include <gtest/gtest.h>

#include "string_source.hpp"

namespace {

using common::ErrorNumber;
using common::dos::LineReader;
using test_support::StringSource;

struct Read {
    std::vector<std::string> lines;             // every line until the end test is true
    ErrorNumber after_end = ErrorNumber::none;  // what one more read gives
};

// Reads the way a program does, asking for the end before each line. The default column limit is
// above the longest test line of 100000 characters, so nothing is cut unless a test asks for it.
Read read_all(const std::string& bytes, std::size_t chunk, std::size_t columns = 1 << 20) {
    LineReader reader(std::make_unique<StringSource>(bytes, chunk), chunk);
    Read read;
    while (true) {
        const auto at_end = reader.at_end();
        // More than 20 lines stops the loop, so a reader that never reports the end fails the
        // comparison instead of hanging the test.
        if (!at_end.ok() || at_end.value() || read.lines.size() > 20) {
            break;
        }
        const auto line = reader.read_line(columns);
        if (!line.ok()) {
            read.lines.push_back("error");
            break;
        }
        read.lines.push_back(line.value());
    }
    const auto more = reader.read_line(columns);
    read.after_end = more.ok() ? ErrorNumber::none : more.error();
    return read;
}

TEST(LineReader, FollowsTheDosTextRules) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string bytes;
        Lines want;
    };
    // Strings with NUL bytes are given an explicit length, as a literal alone would end at the
    // first NUL. The literals are split after \x1A because "cd" are hex digits and would be taken
    // into the escape. A CR directly after an LF belongs to the line, but a NUL between them
    // breaks the pair, so that CR ends the line.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"lone LF stays", "ab\ncd\r\n", {"ab\ncd"}},
        {"CR after a lone LF stays", "ab\n\rcd\r\n", {"ab\n\rcd"}},
        {"LF CR pairs keep going", "a\n\r\n\rb\r\n", {"a\n\r\n\rb"}},
        {"LF at the end of a line stays", "ab\n", {"ab\n"}},
        {"two CRs", "ab\r\r\n", {"ab", ""}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"NUL dropped", std::string("a\0b\0\r\n\0", 7), {"ab", ""}},
        {"NUL between LF and CR", std::string("a\n\0\rb", 5), {"a\n", "b"}},
        {"Ctrl-Z ends line and file",
         "ab\x1A"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Ctrl-Z at a line start",
         "ab\r\n\x1A"
         "cd",
         {"ab"}},
        {"Ctrl-Z after CR", "ab\r\x1A\n", {"ab"}},
        {"physical end ends the line", "ab\r\ncd", {"ab", "cd"}},
        {"empty file", "", {}},
        {"only Ctrl-Z", "\x1A", {}},
        {"long line", std::string(100000, 'x') + "\r\ny", {std::string(100000, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {1, 2, 3, 5, 4096}) {
            const Read read = read_all(c.bytes, chunk);
            EXPECT_EQ(read.lines, c.want) << c.name << ", chunks of " << chunk;
            EXPECT_EQ(read.after_end, ErrorNumber::input_past_end_of_file)
                << c.name << ", chunks of " << chunk;
        }
    }
}

TEST(LineReader, KeepsOnlyTheColumnsAskedForAndStillFindsTheLineEnd) {
    for (const std::size_t chunk : {1, 4, 4096}) {
        // "KALDOVER SWP" is exactly 12 columns. The rest, with its LF CR pair, is dropped up to
        // the CR LF, so the next line is TEMP and not a remainder. A limit of 0 still consumes a
        // line and gives it as empty.
        const Read read = read_all("KALDOVER SWP  1234 \n\r 06-01-24\r\nTEMP\r\n", chunk, 12);
        EXPECT_EQ(read.lines, (std::vector<std::string>{"KALDOVER SWP", "TEMP"}));
        EXPECT_EQ(read_all("abc\r\n", chunk, 0).lines, (std::vector<std::string>{""}));
    }
}

// Bytes made up as they are asked for: a line far longer than anything the reader
// could hold, so that a reader that kept it would run out of memory.
class EndlessLine final : public common::dos::ByteSource {
  public:
    explicit EndlessLine(std::size_t length) : left_(length) {}
    common::Result<std::size_t> read(std::span<char> into) override {
        largest_request = std::max(largest_request, into.size());
        const std::size_t count = std::min(into.size(), left_);
        std::fill_n(into.begin(), count, 'x');
        left_ -= count;
        // The CR needs a free place after the last "x". If the final bytes fill the buffer
        // exactly, it comes alone with the next call, where count is 0. After that each call gives
        // 0 bytes, the end of the source.
        if (left_ == 0 && !ended_ && count < into.size()) {
            into[count] = '\r';
            ended_ = true;
            return count + 1;
        }
        return count;
    }
    std::size_t largest_request = 0;

  private:
    std::size_t left_;
    bool ended_ = false;
};

TEST(LineReader, AVeryLongLineIsReadInFixedChunks) {
    auto source = std::make_unique<EndlessLine>(std::size_t{1} << 30);  // 1 GiB
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
    // reference can still read largest_request while the reader holds the source.
    const EndlessLine& seen = *source;
    LineReader reader(std::move(source));
    const auto line = reader.read_line(12);
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.value(), "xxxxxxxxxxxx");
    EXPECT_LE(seen.largest_request, LineReader::default_chunk_bytes);
    EXPECT_TRUE(reader.at_end().value());
}

class FailingSource final : public common::dos::ByteSource {
  public:
    common::Result<std::size_t> read(std::span<char> /*into*/) override {
        return ErrorNumber::device_io_error;
    }
};

// Both calls must pass on the device's error; neither may turn it into an ordinary end of file.
TEST(LineReader, AReadThatFailsGivesItsErrorNumber) {
    LineReader reader(std::make_unique<FailingSource>());
    EXPECT_EQ(reader.at_end().error(), ErrorNumber::device_io_error);
    EXPECT_EQ(reader.read_line(12).error(), ErrorNumber::device_io_error);
}

}  // namespace
