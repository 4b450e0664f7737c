// The real `stars` drawing in a terminal: in a tmux pane (text cells, the
// keys, job control, the pane's title), in an xterm started as a VT340 under
// Xvfb (sixel images, at its default 80 x 24 too, and on a background that is
// not pure black), in GNU screen inside an xterm (no erase in the background
// colour, no alternate screen), on a bare pseudo-terminal (the signals that
// give the terminal back, also when it stops reading), and on a terminal that
// the test plays (one that lies about its size, cannot be read, is
// non-blocking, runs out of memory, knows none of the queries, or is the Linux
// console). With neither display the run is error 5, a row of the fault
// matrix.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "kitty_images.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "platform/terminal/escape_tokenizer.hpp"
#include "platform/terminal/layout.hpp"
#include "star_field_caption.hpp"
#include "stars/star_field.hpp"
#include "temp_directory.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string stars_program = STARS_PROGRAM;
const std::string caption(stars::caption);

// The program's own environment without a graphical display, so that the
// terminal is chosen.
std::string without_display(const std::string& command) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + command;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether `condition` holds within `timeout`, looked at every 50 ms.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// Whether process `pid` waits in a write, or in a wait for its descriptor to
// take more: seen so twice in a row, 50 ms apart, within ten seconds. A task
// that runs shows "running" in /proc/PID/syscall instead of a number.
bool blocked_on_output(pid_t pid) {
    const auto in_output = [pid] {
        std::istringstream line(read_file("/proc/" + std::to_string(pid) + "/syscall"));
        long number = -1;
        line >> number;
        for (const long waiting : {static_cast<long>(SYS_write), static_cast<long>(SYS_writev),
                                   static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6)}) {
            if (number == waiting) {
                return true;
            }
        }
#ifdef SYS_poll
        return number == SYS_poll;
#else
        return false;
#endif
    };
    int seen = 0;
    return eventually([&] {
        seen = in_output() ? seen + 1 : 0;
        return seen >= 2;
    });
}

// Where `text` is on a screen captured from tmux: its row and its column in
// characters (braille takes three bytes), from 0; -1, -1 when it is not there.
std::pair<int, int> place_of(const std::string& screen, const std::string& text) {
    std::istringstream lines(screen);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        const std::size_t at = line.find(text);
        if (at != std::string::npos) {
            int column = 0;
            for (std::size_t i = 0; i < at; ++i) {
                column += (static_cast<unsigned char>(line[i]) & 0xC0U) != 0x80U ? 1 : 0;
            }
            return {row, column};
        }
    }
    return {-1, -1};
}

// A tmux server of the test's own, on a socket in its own directory, ended
// with the test.
class StarsInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!stars_test::on_path("tmux")) {
            GTEST_SKIP() << "the tmux tests need tmux (scripts/setup-debian installs it)";
        }
    }
    void TearDown() override {
        if (started_) {
            (void)tmux("kill-server");
        }
    }

    std::optional<std::string> tmux(const std::string& arguments) {
        return stars_test::shell_output("tmux -S " + directory_ / "socket" + " " + arguments,
                                        stars_test::environment_without_display(), 10s);
    }
    // An 80 x 25 pane running `command` through the shell.
    void start(const std::string& command) {
        started_ = true;
        ASSERT_TRUE(tmux("-f /dev/null new-session -d -x 80 -y 25 '" + command + "'"));
    }
    std::string screen() { return tmux("capture-pane -p").value_or(""); }
    std::string pane(const std::string& format) {
        std::string value = tmux("display-message -p '" + format + "'").value_or("");
        return value.substr(0, value.find('\n'));
    }
    void type(const std::string& keys) { ASSERT_TRUE(tmux("send-keys -l -- '" + keys + "'")); }
    void type_line(const std::string& line) {
        type(line);
        ASSERT_TRUE(tmux("send-keys Enter"));
    }

    test_support::TempDirectory directory_{"stars-tmux"};
    bool started_ = false;
};

TEST_F(StarsInTmux, PictureMovesTakesKeysFollowsAResizeAndQLeavesThePaneAsFound) {
    start("sh -c \"" + without_display(stars_program) + "; echo EXIT=\\$?; sleep 60\"");
    ASSERT_TRUE(eventually([&] { return screen().find(caption) != std::string::npos; }))
        << "no caption in the pane:\n"
        << screen();
    EXPECT_EQ(pane("#{alternate_on} #{cursor_flag}"), "1 0") << "alternate screen, no cursor";
    const std::string first = screen();
    EXPECT_TRUE(eventually([&] { return screen() != first; }, 2s)) << "the stars stand still";
    EXPECT_NE(first.find("\xE2\xA0"), std::string::npos) << "no braille stars:\n" << first;

    // 25 "+" bring the count to 0: the picture stands still. One "-" sets two
    // stars moving again. Keys go one by one, as a person types them: the
    // keyboard buffer holds 15.
    for (int i = 0; i < 25; ++i) {
        type("+");
        std::this_thread::sleep_for(30ms);
    }
    std::this_thread::sleep_for(300ms);
    const std::string stopped = screen();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(screen(), stopped) << "stars still moving after 25 +";
    type("-");
    EXPECT_TRUE(eventually([&] { return screen() != stopped; }, 2s)) << "no star moved after -";

    // Resized, the picture is laid out again: at 80 x 25 it takes 67 columns
    // from column 6, the caption's text row 10 and column 10 (from 1) in row 9
    // and column 21; at 120 x 40, 107 columns from column 6, row 15 and
    // column 30.
    EXPECT_EQ(place_of(screen(), caption), std::make_pair(9, 21)) << screen();
    ASSERT_TRUE(tmux("resize-window -x 120 -y 40"));
    EXPECT_TRUE(eventually([&] { return place_of(screen(), caption) == std::make_pair(15, 30); }))
        << screen();

    type("q");
    ASSERT_TRUE(eventually([&] { return screen().find("EXIT=") != std::string::npos; }))
        << "still running after q";
    EXPECT_NE(screen().find("EXIT=0"), std::string::npos) << screen();
    EXPECT_EQ(pane("#{alternate_on} #{cursor_flag}"), "0 1") << "the pane not as found";
}

// tmux takes a bare APC string (the kitty graphics query) as the pane's
// title: under a multiplexer the program asks nothing it would keep. After
// "q" the title is the one before the run and the pane holds only what the
// shell wrote.
TEST_F(StarsInTmux, QLeavesThePaneTitleAsItWasAndThePaneClean) {
    start("read go; " + without_display(stars_program) + "; sleep 60");
    const std::string title = pane("#{pane_title}");
    ASSERT_FALSE(title.empty());
    ASSERT_TRUE(tmux("send-keys Enter"));
    ASSERT_TRUE(eventually([&] { return screen().find(caption) != std::string::npos; }))
        << screen();
    EXPECT_EQ(pane("#{pane_title}"), title) << "the title changed while drawing";
    type("q");
    ASSERT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0"; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(pane("#{pane_title}"), title);
    const std::string left = screen();
    EXPECT_EQ(left.find_first_not_of(" \n"), std::string::npos) << "the pane not clean:\n" << left;
}

// Stopped from outside in an interactive shell, the program gives the terminal
// back to the shell; "fg" continues it and it draws again. The terminal's
// settings after "q" are those before the run.
TEST_F(StarsInTmux, StoppedAndContinuedInTheShell) {
    if (!stars_test::on_path("bash")) {
        GTEST_SKIP() << "needs bash for job control";
    }
    start("PS1=\"$ \" exec bash --norc --noprofile -i");
    const std::string before = directory_ / "before";
    const std::string after = directory_ / "after";
    const std::string pid_file = directory_ / "pid";
    type_line("stty -a > " + before + "; sh -c \"echo \\$\\$ > " + pid_file + "; exec " +
              without_display(stars_program) + "\"");
    ASSERT_TRUE(eventually([&] { return screen().find(caption) != std::string::npos; }))
        << screen();
    const pid_t pid = std::stoi(read_file(pid_file));

    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    EXPECT_TRUE(eventually([&] { return screen().find("Stopped") != std::string::npos; }))
        << screen();
    EXPECT_EQ(pane("#{alternate_on} #{cursor_flag}"), "0 1") << "not given back when stopped";

    type_line("fg");
    EXPECT_TRUE(eventually([&] {
        return pane("#{alternate_on}") == "1" && screen().find(caption) != std::string::npos;
    })) << "not drawn again after fg:\n"
        << screen();

    type("q");
    ASSERT_TRUE(eventually([&] { return pane("#{alternate_on}") == "0"; }));
    type_line("echo EXIT=$?; stty -a > " + after);
    ASSERT_TRUE(eventually([&] { return screen().find("EXIT=") != std::string::npos; }));
    EXPECT_NE(screen().find("EXIT=0"), std::string::npos) << screen();
    ASSERT_TRUE(eventually([&] { return !read_file(after).empty(); }));
    EXPECT_EQ(read_file(after), read_file(before));
}

// `stars` on a pseudo-terminal of the test's own (80 x 24, no pixel size, no
// answers: text cells after the wait for them), held by a shell until the
// test has read the terminal's settings.
class StarsOnAPty : public ::testing::Test {
  protected:
    std::unique_ptr<test_support::PtySession> start() {
        auto stars = std::make_unique<test_support::PtySession>(std::vector<std::string>{
            "/bin/sh", "-c", "read go; exec " + without_display("\"$0\""), stars_program});
        before_ = stars->terminal_settings();
        stars->write("go\n");
        return stars;
    }
    // Once the picture is there: the alternate screen entered and the caption
    // drawn.
    static bool drawn(test_support::PtySession& stars) {
        return stars.read_until("\x1B[?1049h", 10s) && stars.read_until(caption, 10s);
    }
    [[nodiscard]] bool given_back(const test_support::PtySession& stars) const {
        return test_support::same_terminal_settings(before_, stars.terminal_settings());
    }

    termios before_{};
};

TEST_F(StarsOnAPty, HangUpAndTerminateGiveTheTerminalBackExactly) {
    for (const int signal_number : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal_number));
        auto stars = start();
        ASSERT_TRUE(drawn(*stars)) << stars->output();
        EXPECT_FALSE(given_back(*stars)) << "not in raw mode";
        EXPECT_EQ(stars->terminal_settings().c_lflag & (ICANON | ECHO | ISIG), 0U);
        const std::size_t drawn_bytes = stars->output().size();
        stars->send_signal(signal_number);
        ASSERT_TRUE(stars->wait_exit(10s).has_value()) << "still running";
        EXPECT_EQ(stars->exit_signal(), signal_number);
        EXPECT_TRUE(given_back(*stars));
        stars->read_for(200ms);  // what the terminal still holds
        const std::string last = stars->output().substr(drawn_bytes);
        EXPECT_TRUE(last.ends_with("\x1B[0m\x1B[2J\x1B[H\x1B[?25h\x1B[?1049l"))
            << "the screen and cursor not given back";
    }
}

// A fatal error (here a divide fault from outside) gives the terminal back
// before its report, so that the report and the closing key wait are on the
// user's own screen; the terminal is as found after the key.
TEST_F(StarsOnAPty, AFatalErrorGivesTheTerminalBackBeforeItsReport) {
    auto stars = start();
    ASSERT_TRUE(drawn(*stars)) << stars->output();
    const std::size_t drawn_bytes = stars->output().size();
    stars->send_signal(SIGFPE);
    ASSERT_TRUE(stars->read_until("Hit any key to return to system", 10s)) << stars->output();
    const std::string last = stars->output().substr(drawn_bytes);
    const std::size_t left = last.find("\x1B[?1049l");
    const std::size_t report = last.find("Division by zero in module STARS");
    ASSERT_NE(report, std::string::npos) << last;
    EXPECT_LT(left, report) << "the report went onto the picture";
    std::this_thread::sleep_for(400ms);  // past the key wait's pause
    stars->write("k");
    const std::optional<int> status = stars->wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still waiting for the key";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(given_back(*stars));
}

// Breaks are ignored while the star field runs, so SIGINT and SIGQUIT from
// outside change nothing. SIGTSTP gives the terminal back before the stop and
// takes it again after (here the stop itself is dropped: a process group of a
// session without a shell cannot be stopped), and the picture is drawn anew.
TEST_F(StarsOnAPty, BreaksChangeNothingAndAStopGivesTheTerminalBackForItsLength) {
    auto stars = start();
    ASSERT_TRUE(drawn(*stars)) << stars->output();
    const termios raw = stars->terminal_settings();
    stars->send_signal(SIGINT);
    stars->send_signal(SIGQUIT);
    EXPECT_FALSE(stars->wait_exit(500ms).has_value()) << "ended by a break";
    EXPECT_TRUE(test_support::same_terminal_settings(raw, stars->terminal_settings()));

    const std::size_t before_stop = stars->output().size();
    stars->send_signal(SIGTSTP);
    stars->read_for(500ms);
    const std::string around_stop = stars->output().substr(before_stop);
    const std::size_t left = around_stop.find("\x1B[?1049l");
    ASSERT_NE(left, std::string::npos) << "not given back on SIGTSTP";
    const std::size_t again = around_stop.find("\x1B[?1049h", left);
    ASSERT_NE(again, std::string::npos) << "not taken again";
    EXPECT_NE(around_stop.find(caption, again), std::string::npos) << "not drawn anew";
    EXPECT_TRUE(test_support::same_terminal_settings(raw, stars->terminal_settings()));

    stars->write("q");
    const std::optional<int> status = stars->wait_exit(10s);
    ASSERT_TRUE(status.has_value()) << "still running after q";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(given_back(*stars));
}

// A terminal that stops reading (an SSH link that hangs, a terminal window
// that no longer reads): its buffer filled, the program blocks on its
// output. SIGTERM and SIGHUP still end it at once, of that signal, and the
// terminal's settings are the ones found at start, which needs no writing (the
// screen cannot be given back: nothing reaches it any more).
TEST_F(StarsOnAPty, ATerminalThatStopsReadingStillEndsAtOnceOnTerminateAndHangUp) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        auto stars = start();
        ASSERT_TRUE(drawn(*stars)) << stars->output();
        stars->fill_output_buffer();
        ASSERT_TRUE(blocked_on_output(stars->pid())) << "the stars never waited for the terminal";
        const Clock::time_point sent = Clock::now();
        stars->send_signal(signal_number);
        const std::optional<int> status = stars->wait_exit(5s, false);
        const auto took = Clock::now() - sent;
        ASSERT_TRUE(status.has_value()) << "still running: only SIGKILL would end it";
        EXPECT_LT(took, 1s) << std::chrono::duration<double>(took).count() << " s";
        EXPECT_EQ(stars->exit_signal(), signal_number);
        EXPECT_TRUE(given_back(*stars)) << "the terminal left in raw mode";
    }
}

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

// A terminal that answers as the Linux console (a bare VT102, TERM=linux),
// whose fonts have no braille: the stars are ASCII dots, the caption is text,
// and not one character outside ASCII is sent.
TEST_F(StarsOnATerminalOfTheTests, TheLinuxConsoleGetsAsciiThatItsFontsHave) {
    test_support::PtySession stars(
        stars_alone(), {.extra_environment = {"TERM=linux"}, .size = winsize{25, 80, 0, 0}});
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
    EXPECT_TRUE(std::ranges::none_of(text, [](char c) { return (c & 0x80) != 0; }))
        << "braille or other characters beyond ASCII";
    EXPECT_GE(std::ranges::count_if(text, [](char c) { return c == '\'' || c == '.' || c == ':'; }),
              10)
        << "no stars drawn: " << text;
    EXPECT_NE(text.find(caption), std::string::npos);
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

// A kitty terminal: what it is sent reads back as whole images, compressed,
// in chunks it takes: first every tile of the cleared screen (12 x 12 of 80 x
// 60 pixels at three times the screen), then those the stars move in. "q"
// deletes them before the screen is given back.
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
    ASSERT_GT(images.size(), 144U + 20U) << "the first picture and a second of stars";
    std::size_t with_stars = 0;
    for (const terminal_test::KittyImageRead& image : images) {
        EXPECT_EQ(image.keys.at("o"), "z");
        EXPECT_EQ(image.rgba.size(), std::size_t{80} * 60 * 4);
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
        GTEST_SKIP() << "the sanitizers' own operator new cannot be replaced";
    }
    test_support::PtySession stars(
        stars_alone(),
        test_support::PtyOptions{.extra_environment = {std::string("LD_PRELOAD=") + FAILING_NEW,
                                                       "FAILING_NEW_FROM_BYTES=262144"}});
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

// An xterm that draws sixel images, as a VT340 did, on a private X server.
class StarsInXterm : public ::testing::Test {
  protected:
    static constexpr int columns = 200;
    static constexpr int rows = 75;
    static constexpr int border_px = 2;  // xterm's inner border, on each side

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd", "convert"}) {
            if (!stars_test::on_path(tool)) {
                GTEST_SKIP() << "the xterm test needs " << tool << " (scripts/setup-debian)";
            }
        }
        std::string why_not;
        server_ = stars_test::XvfbServer::start(why_not);
        ASSERT_NE(server_, nullptr) << why_not;
    }

    std::unique_ptr<stars_test::XvfbServer> server_;
    test_support::TempDirectory directory_{"stars-xterm"};
};

// Where the centre of screen pixel (column, row) lands in the xterm window.
struct ScreenInXterm {
    ScreenInXterm(const platform::PixelLayout& l, int text_area_px)
        : layout(l), border(text_area_px) {}
    [[nodiscard]] int x(int column) const {
        return border + layout.left * layout.cell_width_px + layout.offset_x_px +
               column * layout.scale + layout.scale / 2;
    }
    // The middle of the picture rows that show screen row `row`: those from
    // the first whose row, scaled down, is `row` (1.2 rows for each at a
    // scale of 1: one row or two).
    [[nodiscard]] int y(int row) const {
        const auto first = [this](int r) { return (r * layout.picture_height_px() + 199) / 200; };
        return border + layout.top * layout.cell_height_px + layout.offset_y_px +
               (first(row) + first(row + 1) - 1) / 2;
    }
    platform::PixelLayout layout;
    int border;  // where the text area begins, across and down
};

// An xterm of `columns` x `rows` cells (and `options`) running `stars` in
// its terminal display; the window, once it shows the caption in pixels where
// the pixel layout puts it.
struct XtermShowingStars {
    std::unique_ptr<test_support::PtySession> xterm;
    std::string window;
    stars_test::Screenshot shot;
    std::optional<ScreenInXterm> at;
};

XtermShowingStars start_xterm(const stars_test::XvfbServer& server, int columns, int rows,
                              int border_px, const std::vector<std::string>& options,
                              const std::string& status_file) {
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : server.environment()) {
        argv.push_back(entry);
    }
    argv.insert(argv.end(), {"xterm", "-ti", "vt340", "-geometry",
                             std::to_string(columns) + "x" + std::to_string(rows), "-b",
                             std::to_string(border_px), "-xrm", "XTerm*allowSendEvents: true"});
    argv.insert(argv.end(), options.begin(), options.end());
    // The window is forced away: the terminal draws although X is there.
    argv.insert(argv.end(),
                {"-e", "/bin/sh", "-c", "STARS_DISPLAY=terminal \"$0\"; echo $? > \"$1\"",
                 stars_program, status_file});
    XtermShowingStars run;
    run.xterm = std::make_unique<test_support::PtySession>(argv);
    const std::optional<std::string> window =
        stars_test::find_window(server, run.xterm->pid(), 15s);
    if (!window) {
        ADD_FAILURE() << "no xterm window";
        return run;
    }
    run.window = *window;
    const bool caption_shown = eventually(
        [&] {
            const auto shot = stars_test::take_screenshot(server, run.window);
            if (!shot) {
                return false;
            }
            run.shot = *shot;
            const int cell_width = (shot->width - 2 * border_px) / columns;
            const int cell_height = (shot->height - 2 * border_px) / rows;
            const auto layout =
                platform::lay_out_pixels({columns, rows, cell_width * columns, cell_height * rows});
            if (!layout) {
                return false;
            }
            // The text area lies centred in the window, inside xterm's inner
            // border and the window's own frame.
            run.at.emplace(*layout, (shot->width - cell_width * columns) / 2);
            return stars_test::shows_caption(*shot, *run.at);
        },
        15s);
    if (!caption_shown) {
        ADD_FAILURE() << "the sixel caption never showed";
        run.at.reset();
    }
    if (const char* keep = std::getenv("STARS_SCREENSHOT_PNG")) {
        (void)stars_test::shell_output(
            "xwd -silent -id " + run.window + " | convert xwd:- png:" + keep + "-" +
                std::to_string(columns) + "x" + std::to_string(rows) + ".png",
            server.environment(), 10s);
    }
    return run;
}

// The stars of `run` move, and "q" typed into its window ends the run with 0.
void expect_moving_until_q(const stars_test::XvfbServer& server, const XtermShowingStars& run,
                           const std::string& status_file) {
    const std::vector<std::uint8_t> first = run.shot.rgb;
    EXPECT_TRUE(eventually(
        [&] {
            const auto later = stars_test::take_screenshot(server, run.window);
            return later && later->rgb != first;
        },
        3s))
        << "the stars stand still";
    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + run.window + " q",
                                         server.environment(), 10s));
    ASSERT_TRUE(eventually([&] { return !read_file(status_file).empty(); }))
        << "still running after q";
    EXPECT_EQ(read_file(status_file), "0\n");
}

TEST_F(StarsInXterm, SixelPictureAppearsMovesAndQEndsTheRun) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run = start_xterm(*server_, columns, rows, border_px, {}, status_file);
    ASSERT_TRUE(run.at.has_value());
    EXPECT_GE(run.at->layout.scale, 2) << "the picture is not enlarged";
    expect_moving_until_q(*server_, run, status_file);
}

// GNU screen with its defaults, inside an xterm of black on white: no
// erase in the background colour, no alternate screen. The picture is black
// all the same, every cell painted; after "q" the window is clean and the
// cursor at the top left, although the alternate screen was never had.
TEST_F(StarsInXterm, UnderGnuScreenThePictureIsBlackAndQLeavesTheCursorAtTheTopLeft) {
    if (!stars_test::on_path("screen")) {
        GTEST_SKIP() << "the screen test needs GNU screen (scripts/setup-debian)";
    }
    const std::string sockets = directory_ / "screens";
    std::filesystem::create_directory(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    constexpr int shown_columns = 80;
    constexpr int shown_rows = 25;
    std::vector<std::string> argv = {"/usr/bin/env"};
    for (const std::string& entry : server_->environment()) {
        argv.push_back(entry);
    }
    argv.insert(argv.end(), {"SCREENDIR=" + sockets,
                             "LANG=C.UTF-8",
                             "STARS_DISPLAY=terminal",
                             "xterm",
                             "-geometry",
                             std::to_string(shown_columns) + "x" + std::to_string(shown_rows),
                             "-b",
                             std::to_string(border_px),
                             "-fg",
                             "black",
                             "-bg",
                             "white",
                             "-fa",
                             "Monospace",
                             "-fs",
                             "8",
                             "-xrm",
                             "XTerm*allowSendEvents: true",
                             "-e",
                             "screen",
                             "-c",
                             "/dev/null",
                             "/bin/sh",
                             "-c",
                             "\"$0\"; sleep 60",
                             stars_program});
    test_support::PtySession xterm(argv);
    const std::optional<std::string> window = stars_test::find_window(*server_, xterm.pid(), 15s);
    ASSERT_TRUE(window.has_value()) << "no xterm window";
    const auto keep = [&](const char* name) {
        if (const char* dir = std::getenv("STARS_SCREENSHOT_DIR")) {
            (void)stars_test::shell_output(
                "xwd -silent -id " + *window + " | convert xwd:- png:" + dir + "/" + name + ".png",
                server_->environment(), 10s);
        }
    };
    // The window's pixels within its X border (one pixel, in the picture).
    const auto each_inner_pixel = [](const stars_test::Screenshot& shot, auto look) {
        for (int y = 1; y < shot.height - 1; ++y) {
            for (int x = 1; x < shot.width - 1; ++x) {
                if (!look(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    const auto black_share = [&](const stars_test::Screenshot& shot) {
        long black = 0;
        long all = 0;
        each_inner_pixel(shot, [&](int x, int y) {
            black += shot.is_black(x, y) ? 1 : 0;
            ++all;
            return true;
        });
        return static_cast<double>(black) / static_cast<double>(all);
    };
    // At 80 x 25 the picture takes the columns from 6 on: no star ever
    // reaches the five columns left of it, which are black only when every
    // cell is painted, not where stars have left trails.
    const auto margin_black = [&](const stars_test::Screenshot& shot) {
        const int cell_width = (shot.width - 2 * border_px) / shown_columns;
        for (int y = 2 * border_px; y < shot.height - 2 * border_px; ++y) {
            for (int x = 2 * border_px; x < border_px + 5 * cell_width; ++x) {
                if (!shot.is_black(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    std::optional<stars_test::Screenshot> shot;
    const bool black = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, *window);
            return shot && margin_black(*shot) && black_share(*shot) > 0.9;
        },
        8s);
    keep("screen-running");
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(black) << "the field is not black: " << black_share(*shot) << " of it";

    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + *window + " q",
                                         server_->environment(), 10s));
    const int cell_width = (shot->width - 2 * border_px) / shown_columns;
    const int cell_height = (shot->height - 2 * border_px) / shown_rows;
    // Dark pixels only in the top left cell, the cursor's; some there.
    const auto cursor_alone_at_top_left = [&](const stars_test::Screenshot& after) {
        bool in_cell = false;
        const bool elsewhere_white = each_inner_pixel(after, [&](int x, int y) {
            if (after.is_white(x, y)) {
                return true;
            }
            in_cell = true;
            return x < 2 * border_px + cell_width && y < 2 * border_px + cell_height;
        });
        return elsewhere_white && in_cell;
    };
    const bool clean = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, *window);
            return shot && cursor_alone_at_top_left(*shot);
        },
        8s);
    keep("screen-after-q");
    EXPECT_TRUE(clean) << "after q the window is not clean with the cursor at the top left";
}

// A VT340 xterm at its own default size: 80 x 24 cells of 6 x 13 pixels, 23
// rows free, of which the 240 pixel rows of the picture take 19. A cell height
// that shares no factor with the six-pixel sixel band still gets pixels.
TEST_F(StarsInXterm, TheDefaultEightyByTwentyFourGetsSixel) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run = start_xterm(*server_, 80, 24, border_px, {}, status_file);
    ASSERT_TRUE(run.at.has_value()) << "no picture in pixels (braille instead?)";
    EXPECT_EQ(run.at->layout.cell_height_px, 13);
    EXPECT_EQ(run.at->layout.scale, 1);
    expect_moving_until_q(*server_, run, status_file);
}

// A terminal whose black is not pure black, as konsole's #232627: the pure
// black that the picture's images paint is exactly the 4:3 picture, with the
// terminal's own black all around it.
TEST_F(StarsInXterm, OnAGreyBackgroundThePicturesBoxIsThePictureAlone) {
    const std::string status_file = directory_ / "status";
    const XtermShowingStars run =
        start_xterm(*server_, columns, rows, border_px,
                    {"-bg", "#232627", "-xrm", "XTerm*color0: #232627"}, status_file);
    ASSERT_TRUE(run.at.has_value());
    const ScreenInXterm& at = *run.at;
    const int left = at.border + at.layout.left * at.layout.cell_width_px + at.layout.offset_x_px;
    const int top = at.border + at.layout.top * at.layout.cell_height_px + at.layout.offset_y_px;
    // The text area: the window's frame and xterm's inner border are not the
    // terminal's cells.
    const int area_right = at.border + columns * at.layout.cell_width_px;
    const int area_bottom = at.border + rows * at.layout.cell_height_px;
    // Every tile is sent at once after the screen is cleared; give the
    // terminal a moment to draw them all.
    std::optional<stars_test::Screenshot> shot;
    int box_left = 0;
    int box_top = 0;
    int box_right = 0;
    int box_bottom = 0;
    const bool whole = eventually(
        [&] {
            shot = stars_test::take_screenshot(*server_, run.window);
            if (!shot) {
                return false;
            }
            box_left = shot->width;
            box_top = shot->height;
            box_right = box_bottom = -1;
            for (int y = at.border; y < area_bottom; ++y) {
                for (int x = at.border; x < area_right; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * shot->width + x) * 3;
                    if (shot->rgb[i] == 0 && shot->rgb[i + 1] == 0 && shot->rgb[i + 2] == 0) {
                        box_left = std::min(box_left, x);
                        box_top = std::min(box_top, y);
                        box_right = std::max(box_right, x + 1);
                        box_bottom = std::max(box_bottom, y + 1);
                    }
                }
            }
            return box_left == left && box_top == top;
        },
        5s);
    EXPECT_TRUE(whole) << "pure black from " << box_left << ", " << box_top << ", the picture from "
                       << left << ", " << top;
    EXPECT_EQ(box_right, left + at.layout.picture_width_px());
    EXPECT_EQ(box_bottom, top + at.layout.picture_height_px());
    ASSERT_TRUE(shot.has_value());
    const std::size_t outside = (static_cast<std::size_t>(top - 1) * shot->width + left - 1) * 3;
    EXPECT_EQ(std::vector<int>(shot->rgb.begin() + static_cast<long>(outside),
                               shot->rgb.begin() + static_cast<long>(outside) + 3),
              (std::vector<int>{0x23, 0x26, 0x27}))
        << "the terminal's own black beside the picture";
    ASSERT_TRUE(stars_test::shell_output("xdotool type --window " + run.window + " q",
                                         server_->environment(), 10s));
    ASSERT_TRUE(eventually([&] { return !read_file(status_file).empty(); }));
}

}  // namespace
