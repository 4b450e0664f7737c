// The real `stars` drawing in a terminal: in a tmux pane (text cells, the
// keys, job control, the pane's title).
#include <signal.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "temp_directory.hpp"
#include "terminal_run.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;
using stars_test::caption;
using stars_test::eventually;
using stars_test::read_file;
using stars_test::stars_program;
using stars_test::without_display;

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

// Alt+Q is a key of its own (0, 10h, as in the window), not "q": tmux sends it
// as Escape and q in one write, as terminals send Meta. The run goes on, the
// stars still moving, and "q" then ends it with 0.
TEST_F(StarsInTmux, AltQGoesOnAndQThenEndsTheRun) {
    start("sh -c \"" + without_display(stars_program) + "; echo EXIT=\\$?; sleep 60\"");
    ASSERT_TRUE(eventually([&] { return screen().find(caption) != std::string::npos; }))
        << "no caption in the pane:\n"
        << screen();
    ASSERT_TRUE(tmux("send-keys M-q"));
    std::this_thread::sleep_for(500ms);
    const std::string after_alt_q = screen();
    EXPECT_EQ(after_alt_q.find("EXIT="), std::string::npos) << "Alt+Q ended the run";
    EXPECT_EQ(pane("#{alternate_on}"), "1") << "the pane given back after Alt+Q";
    EXPECT_TRUE(eventually([&] { return screen() != after_alt_q; }, 2s))
        << "the stars stand still after Alt+Q";

    type("q");
    ASSERT_TRUE(eventually([&] { return screen().find("EXIT=") != std::string::npos; }))
        << "still running after q";
    EXPECT_NE(screen().find("EXIT=0"), std::string::npos) << screen();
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

}  // namespace
