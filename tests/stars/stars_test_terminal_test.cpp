// The real `stars` drawing in a terminal: on a terminal that the test plays
// (one that lies about its size, cannot be read, is non-blocking, runs out of
// memory, knows none of the queries, or is the Linux console). With neither
// display the run is error 5, a row of the fault matrix.
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "kitty_images.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/escape_tokenizer.hpp"
#include "temp_directory.hpp"
#include "terminal_run.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using stars_test::caption;
using stars_test::read_file;
using stars_test::stars_program;

// The test plays the terminal: a pseudo-terminal of a given size that answers
// the program's queries as a terminal would, or lies in its answers.
class StarsOnATerminalOfTheTests : public ::testing::Test {
  public:
    // The program alone, without a graphical display, so that every byte on
    // the terminal is its own; the terminal is no multiplexer's pane, also
    // when the tests run in one.
    static std::vector<std::string> stars_alone() {
        return {"/usr/bin/env",
                "-u",
                "DISPLAY",
                "-u",
                "WAYLAND_DISPLAY",
                "-u",
                "SDL_VIDEODRIVER",
                "-u",
                "TMUX",
                "-u",
                "STY",
                "TERM=xterm-256color",
                stars_program};
    }
    // Waits for the queries, which end with the Device Attributes request,
    // then sends `answers`.
    static void answer(test_support::PtySession& stars, const std::string& answers) {
        ASSERT_TRUE(stars.read_until(std::string(platform::sequence::device_attributes_query), 10s))
            << "no queries: " << stars.output();
        stars.write(answers);
    }
    // Whether the picture came: an image, or a braille character.
    static bool picture_drawn(test_support::PtySession& stars,
                              std::chrono::milliseconds timeout = 10s) {
        const auto deadline = Clock::now() + timeout;
        const auto drawn = [&stars] {
            const std::string& out = stars.output();
            return out.find("\x1BP") != std::string::npos ||
                   out.find("\x1B_Ga=T") != std::string::npos ||
                   out.find("\xE2\xA0") != std::string::npos ||
                   out.find("\xE2\xA1") != std::string::npos ||
                   out.find("\xE2\xA2") != std::string::npos ||
                   out.find("\xE2\xA3") != std::string::npos;
        };
        while (!drawn() && Clock::now() < deadline) {
            stars.read_for(20ms);
        }
        return drawn();
    }
    static bool given_back(const test_support::PtySession& stars) {
        return test_support::same_terminal_settings(stars.settings_at_start(),
                                                    stars.terminal_settings());
    }
};

// The screen as found by a terminal that answered nothing about the cursor
// and the alternate screen: cleared in its own colours, the cursor home and
// shown, the alternate screen left.
const std::string screen_given_back = "\x1B[0m\x1B[2J\x1B[H\x1B[?25h\x1B[?1049l";

// One run of the table below: drawn, "q", given back, the peak memory bounded.
void run_on_a_lying_terminal(const winsize& size, const std::string& answers) {
    // The sanitizers' own bookkeeping and quarantine hold far more.
    const long bound_kib = SANITIZED ? 1024L * 1024 : 64L * 1024;
    test_support::TempDirectory directory("stars-size");
    const std::string report = directory / "peak";
    std::vector<std::string> argv = {PEAK_MEMORY, report};
    for (const std::string& word : StarsOnATerminalOfTheTests::stars_alone()) {
        argv.push_back(word);
    }
    test_support::PtySession stars(argv, {.size = size});
    StarsOnATerminalOfTheTests::answer(stars, answers);
    ASSERT_TRUE(StarsOnATerminalOfTheTests::picture_drawn(stars)) << "nothing drawn";
    stars.write("q");
    // Kitty images of a picture 8 times the screen are tens of megabytes a
    // refresh: the sanitizers' build takes its time over them.
    const std::optional<int> status = stars.wait_exit(60s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_EQ(*status, 0);
    stars.read_for(200ms);  // what the terminal still holds
    EXPECT_TRUE(StarsOnATerminalOfTheTests::given_back(stars)) << "the terminal left in raw mode";
    EXPECT_TRUE(stars.output().ends_with(screen_given_back)) << "the screen not given back";
    const long peak_kib = std::atol(read_file(report).c_str());
    EXPECT_GT(peak_kib, 0);
    EXPECT_LE(peak_kib, bound_kib) << "peak memory " << peak_kib << " KiB";
}

// A terminal that understands none of the queries shows their bytes as text.
// What each one shows of them differs (some print the whole sequence, some
// its tail), so the test holds the order that leaves none of it: before the
// alternate screen only the question whether it is on already, between
// saving the cursor and putting it back and erasing the rest of the line;
// every other query on the alternate screen, cleared before the picture.
TEST_F(StarsOnATerminalOfTheTests, QueriesLeaveNoTextOnATerminalThatKnowsNone) {
    namespace seq = platform::sequence;
    test_support::PtySession stars(stars_alone(), {.size = winsize{25, 80, 0, 0}});
    answer(stars, "\x1B[?62;22c");
    ASSERT_TRUE(picture_drawn(stars)) << "nothing drawn";
    const std::string out = stars.output();
    const std::size_t entered = out.find(seq::alternate_screen_on);
    ASSERT_NE(entered, std::string::npos);
    EXPECT_EQ(out.substr(0, entered),
              std::string(seq::joined<seq::save_cursor, seq::alternate_screen_query,
                                      seq::restore_cursor, seq::erase_line_right>))
        << "bytes left on the shell's screen";
    const std::size_t asked = out.find(seq::device_attributes_query, entered);
    ASSERT_NE(asked, std::string::npos);
    const std::size_t cleared = out.find(seq::erase_screen, asked);
    const std::size_t first_braille = out.find('\xE2', asked);
    EXPECT_NE(cleared, std::string::npos);
    EXPECT_LT(cleared, first_braille) << "the queries' text not cleared before the picture";
    stars.write("q");
    ASSERT_TRUE(stars.wait_exit(10s).has_value());
}

// A terminal that lies about its size: pixels and cells that no terminal has,
// told in its answer or in the system's window size. What the layout believes
// is bounded, so the run draws, takes its keys ("q" ends it with 0), keeps its
// memory within tens of megabytes, and gives the terminal back.
TEST_F(StarsOnATerminalOfTheTests, ATerminalThatLiesAboutItsSizeIsDrawnInBoundedMemory) {
    const std::string sixel = "\x1B[?62;4c";
    const std::string text_only = "\x1B[?62c";
    const std::string kitty = "\x1B_Gi=31;OK\x1B\\" + text_only;
    struct Case {
        const char* name;
        winsize size;  // rows, columns, width and height in pixels
        std::string answers;
    };
    const Case cases[] = {
        {"a text area of 100000 x 100000 pixels, sixel",
         {24, 80, 0, 0},
         "\x1B[4;100000;100000t" + sixel},
        {"65535 x 65535 pixels in the window size, sixel", {24, 80, 65535, 65535}, sixel},
        {"65535 x 65535 pixels in the window size, kitty", {24, 80, 65535, 65535}, kitty},
        {"20000 x 20000 cells", {20000, 20000, 0, 0}, text_only},
        {"65535 x 65535 cells of a pixel each, sixel", {65535, 65535, 65535, 65535}, sixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_on_a_lying_terminal(c.size, c.answers);
    }
}

// Terminals that answer the Device Attributes as a bare VT102: the Linux
// console (TERM=linux), whose fonts have no braille, gets ASCII dots, the
// caption as text and not one character outside ASCII; desktop emulators that
// answer so under their own TERM (alacritty, st) draw braille, and get it.
TEST_F(StarsOnATerminalOfTheTests, TheBareVt102AnswerGivesAsciiOnlyToTheLinuxConsole) {
    struct Case {
        const char* term;
        bool ascii;
    };
    for (const Case c : {Case{"TERM=linux", true}, Case{"TERM=alacritty", false},
                         Case{"TERM=st-256color", false}}) {
        SCOPED_TRACE(c.term);
        std::vector<std::string> argv = stars_alone();
        std::ranges::replace(argv, std::string("TERM=xterm-256color"), std::string(c.term));
        test_support::PtySession stars(argv, {.size = winsize{25, 80, 0, 0}});
        answer(stars, "\x1B[?6c");
        ASSERT_TRUE(stars.read_until(caption, 10s)) << "no caption as text";
        stars.read_for(500ms);  // stars move meanwhile
        stars.write("q");
        ASSERT_EQ(stars.wait_exit(10s), std::optional<int>(0));
        stars.read_for(200ms);  // what the terminal still holds
        // The text between the escape sequences.
        std::string text;
        std::string_view bytes = stars.output();
        while (!bytes.empty()) {
            const std::optional<platform::EscapeToken> token = platform::next_escape_token(bytes);
            const std::size_t length = token ? token->bytes.size() : bytes.size();
            if (!token || token->kind == platform::EscapeTokenKind::plain) {
                text.append(bytes.substr(0, length));
            }
            bytes.remove_prefix(length);
        }
        EXPECT_NE(text.find(caption), std::string::npos);
        // Braille is U+2800 to U+28FF: E2 A0 80 to E2 A3 BF in UTF-8.
        const bool braille = text.find("\xE2\xA0") != std::string::npos ||
                             text.find("\xE2\xA1") != std::string::npos ||
                             text.find("\xE2\xA2") != std::string::npos ||
                             text.find("\xE2\xA3") != std::string::npos;
        if (c.ascii) {
            EXPECT_TRUE(std::ranges::none_of(text, [](char ch) { return (ch & 0x80) != 0; }))
                << "braille or other characters beyond ASCII";
            EXPECT_GE(std::ranges::count_if(
                          text, [](char ch) { return ch == '\'' || ch == '.' || ch == ':'; }),
                      10)
                << "no stars drawn: " << text;
        } else {
            EXPECT_TRUE(braille) << "no braille cells: " << text;
        }
    }
}

// Where `bytes` break the rule that every escape sequence is whole and none
// lies inside another: the offset of the first sequence cut short or holding
// another; npos when there is none.
std::size_t first_broken_sequence(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<platform::EscapeToken> token =
            platform::next_escape_token(bytes.substr(at));
        if (!token || token->kind == platform::EscapeTokenKind::lone_escape ||
            (token->kind == platform::EscapeTokenKind::string &&
             token->body.find('\x1B') != std::string_view::npos)) {
            return at;
        }
        at += token->bytes.size();
    }
    return std::string_view::npos;
}

// Another program left O_NONBLOCK on the terminal's file description, and the
// terminal reads slowly, so that its buffer is full again and again. Every
// image still arrives whole, no sequence inside another, and the sequence
// that gives the screen back comes last, intact.
TEST_F(StarsOnATerminalOfTheTests, ANonBlockingTerminalGetsEveryImageWhole) {
    test_support::PtySession stars(stars_alone(),
                                   {.size = winsize{24, 80, 800, 480}, .non_blocking = true});
    answer(stars, "\x1B[?62;4c");
    const std::size_t answered = stars.output().size();
    // About 25 KB a second: less than the images of moving stars need.
    for (const auto until = Clock::now() + 3s; Clock::now() < until;) {
        stars.read_at_most(512);
        std::this_thread::sleep_for(20ms);
    }
    stars.write("q");
    const std::optional<int> status = stars.wait_exit(20s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_EQ(*status, 0);
    // What the terminal still holds after the exit.
    stars.read_for(500ms);
    const std::string sent = stars.output().substr(answered);
    std::size_t images = 0;
    for (std::size_t at = sent.find("\x1BP"); at != std::string::npos;
         at = sent.find("\x1BP", at + 1)) {
        ++images;
    }
    EXPECT_GT(images, 20U) << "too few images to tell";
    const std::size_t broken = first_broken_sequence(sent);
    EXPECT_EQ(broken, std::string::npos)
        << "a sequence cut or inside another at " << broken << ": "
        << testing::PrintToString(sent.substr(broken == std::string::npos ? 0 : broken, 120));
    EXPECT_TRUE(sent.ends_with(screen_given_back)) << "the screen not given back last";
    EXPECT_TRUE(given_back(stars));
}

// A kitty terminal: what it is sent reads back as whole images, PNGs, in
// chunks it takes: at every refresh one image of the whole picture (96 x 36
// cells of 10 x 20 pixels at three times the screen) under one number, so
// that the terminal holds one image; stars in them. "q" deletes it before
// the screen is given back.
TEST_F(StarsOnATerminalOfTheTests, AKittyTerminalReadsEveryImageBack) {
    test_support::PtySession stars(stars_alone(), {.size = winsize{48, 120, 1200, 960}});
    answer(stars, "\x1B_Gi=31;OK\x1B\\\x1B[?62;22c");
    ASSERT_TRUE(picture_drawn(stars)) << "nothing drawn";
    stars.read_for(1s);
    stars.write("q");
    ASSERT_EQ(stars.wait_exit(10s), std::optional<int>(0));
    stars.read_for(200ms);  // what the terminal still holds
    const std::string& out = stars.output();
    const std::vector<terminal_test::KittyImageRead> images = terminal_test::read_kitty_images(out);
    ASSERT_GT(images.size(), 20U) << "a second of stars";
    std::size_t with_stars = 0;
    for (const terminal_test::KittyImageRead& image : images) {
        EXPECT_EQ(image.keys.at("f"), "100");
        EXPECT_EQ(image.keys.at("i"), "1") << "another image beside the picture's";
        EXPECT_EQ(std::make_pair(image.row, image.column), std::make_pair(5, 12));
        EXPECT_EQ(image.width_px, 960);
        EXPECT_EQ(image.height_px, 720);
        EXPECT_GT(image.palette_entries, 0) << "not the colours in use";
        EXPECT_LE(image.largest_chunk_bytes, 4096U);
        bool lit = false;
        for (std::size_t i = 0; i + 4 <= image.rgba.size() && !lit; i += 4) {
            lit = image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0;
        }
        with_stars += lit ? 1 : 0;
    }
    EXPECT_GT(with_stars, 20U) << "no stars in the images";
    EXPECT_GT(out.rfind(platform::sequence::delete_kitty_images), out.rfind("\x1B_Ga=T"))
        << "the images not deleted at the end";
    EXPECT_TRUE(out.ends_with(screen_given_back)) << "the screen not given back";
}

// A terminal that can be written but not opened for reading (another user's,
// whose descriptor was passed on): without keys the terminal display is
// refused, error 5 with the reason on standard error, the terminal not
// touched; unless the keys come from standard input, which then ends the run.
TEST_F(StarsOnATerminalOfTheTests, ATerminalThatCannotBeReadIsRefusedUnlessKeysComeFromInput) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv, to run stars as user 65534";
    }
    // A copy the unprivileged user can reach (the build tree may lie under a
    // directory it cannot enter).
    test_support::TempDirectory directory("stars-unreadable");
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
    const std::string copy = directory / "stars";
    std::filesystem::copy_file(stars_program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups"};
    for (const std::string& word : stars_alone()) {
        argv.push_back(word == stars_program ? copy : word);
    }
    using Input = test_support::PtyOptions::Input;
    {
        SCOPED_TRACE("standard input /dev/null: the keys would be the terminal's");
        test_support::PtySession stars(argv, {.input = Input::null_device, .terminal_mode = 0600});
        const std::optional<int> status = stars.wait_exit(10s);
        ASSERT_TRUE(status.has_value()) << "still running without keys";
        EXPECT_EQ(*status, 1);
        stars.read_for(200ms);  // what the terminal still holds
        EXPECT_NE(stars.output().find("Illegal function call in module STARS"), std::string::npos)
            << stars.output();
        EXPECT_NE(stars.output().find("stars: the terminal /dev/pts/"), std::string::npos)
            << stars.output();
        EXPECT_NE(stars.output().find("cannot be read for keys: Permission denied"),
                  std::string::npos)
            << stars.output();
        EXPECT_EQ(stars.output().find("\x1B[?1049h"), std::string::npos) << "the screen taken";
        EXPECT_TRUE(given_back(stars));
    }
    {
        SCOPED_TRACE("standard input a pipe: the keys come from it");
        test_support::PtySession stars(argv, {.input = Input::pipe, .terminal_mode = 0600});
        ASSERT_TRUE(picture_drawn(stars)) << stars.output();
        stars.write_input("q");
        const std::optional<int> status = stars.wait_exit(10s);
        ASSERT_TRUE(status.has_value()) << "still running after q";
        EXPECT_EQ(*status, 0);
        stars.read_for(200ms);  // what the terminal still holds
        EXPECT_TRUE(stars.output().ends_with(screen_given_back)) << "the screen not given back";
        EXPECT_TRUE(given_back(stars));
    }
}

// Memory that cannot be had (operator new failing for large requests, as on
// a machine without it) in the middle of the run: the terminal is given back
// before the run-time's report, "Out of memory" (error 7), and its closing
// key wait; the terminal is as found after the key.
TEST_F(StarsOnATerminalOfTheTests, MemoryThatCannotBeHadGivesTheTerminalBackBeforeTheReport) {
    if (SANITIZED) {
        GTEST_SKIP() << "the sanitizers' own malloc cannot be replaced";
    }
    test_support::PtySession stars(
        stars_alone(),
        test_support::PtyOptions{.extra_environment = {std::string("LD_PRELOAD=") + FAILING_MALLOC,
                                                       "FAILING_MALLOC_FROM_BYTES=262144"}});
    // Cells of 51 x 170 pixels (believed 51 x 128): an image tile takes more
    // than 256 KiB.
    answer(stars, "\x1B[4;4096;4096t\x1B[?62;4c");
    ASSERT_TRUE(stars.read_until("Hit any key to return to system", 10s)) << stars.output();
    const std::string& out = stars.output();
    const std::size_t report = out.find("Out of memory in module STARS");
    ASSERT_NE(report, std::string::npos) << out;
    EXPECT_LT(out.find(screen_given_back), report) << "the report went onto the picture";
    EXPECT_NE(out.find("stars: Out of memory"), std::string::npos) << out;
    std::this_thread::sleep_for(400ms);  // past the key wait's pause
    stars.write("k");
    const std::optional<int> status = stars.wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still waiting for the key";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(given_back(stars));
}

}  // namespace
