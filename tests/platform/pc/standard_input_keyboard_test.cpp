// Which standard input gives the star field its keys: only a redirected one (a
// pipe, FIFO, socket or regular file). Everything else, a closed handle
// included, leaves the keys to the display. A redirected one gives a byte a
// poll until it ends, or until the display's output closes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fake_display_output.hpp"
#include "platform/pc/standard_input_keyboard.hpp"
#include "platform/pc/thread_real_time.hpp"

namespace {

// Stands for "standard input closed" among the descriptors of the cases.
constexpr int closed_handle = -2;

// The test's own standard input, put back when the case is done, and the
// descriptors the case opened, closed then.
class StandardInputOfCase {
  public:
    StandardInputOfCase() : saved_(::dup(STDIN_FILENO)) {}
    ~StandardInputOfCase() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        for (const int fd : opened_) {
            ::close(fd);
        }
    }
    StandardInputOfCase(const StandardInputOfCase&) = delete;
    StandardInputOfCase& operator=(const StandardInputOfCase&) = delete;

    void keep(int fd) { opened_.push_back(fd); }
    void become(int fd) {
        if (fd == closed_handle) {
            ::close(STDIN_FILENO);
        } else {
            keep(fd);
            ::dup2(fd, STDIN_FILENO);
        }
    }

  private:
    int saved_;
    std::vector<int> opened_;
};

// One end of a pipe or socket pair, the other end closed.
int one_end(int (&ends)[2], bool made) {
    if (!made) {
        return -1;
    }
    ::close(ends[1]);
    return ends[0];
}

TEST(KeyboardChoice, KeysComeFromStandardInputOnlyWhenItIsRedirected) {
    std::string folder_name = std::filesystem::temp_directory_path() / "stars-keys-XXXXXX";
    ASSERT_NE(::mkdtemp(folder_name.data()), nullptr);
    const std::filesystem::path folder = folder_name;
    std::ofstream(folder / "keys.txt") << "+-q";
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::function<int(StandardInputOfCase&)> open;
        bool keys_from_input;
    };
    const Case cases[] = {
        {"pipe",
         [](StandardInputOfCase&) {
             int ends[2];
             return one_end(ends, ::pipe(ends) == 0);
         },
         true},
        {"FIFO",
         [&](StandardInputOfCase&) {
             return ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
         },
         true},
        {"socket",
         [](StandardInputOfCase&) {
             int ends[2];
             return one_end(ends, ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
         },
         true},
        {"regular file",
         [&](StandardInputOfCase&) { return ::open((folder / "keys.txt").c_str(), O_RDONLY); },
         true},
        {"/dev/null, as a desktop launcher or a script starts it",
         [](StandardInputOfCase&) { return ::open("/dev/null", O_RDONLY); }, false},
        {"another character device",
         [](StandardInputOfCase&) { return ::open("/dev/zero", O_RDONLY); }, false},
        {"a terminal",
         [](StandardInputOfCase& input) {
             const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
             if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
                 return -1;
             }
             input.keep(master);
             return ::open(::ptsname(master), O_RDWR | O_NOCTTY);
         },
         false},
        {"a directory",
         [&](StandardInputOfCase&) { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); },
         false},
        {"closed", [](StandardInputOfCase&) { return closed_handle; }, false},
    };
    for (const Case& c : cases) {
        bool keys_from_input = false;
        {
            StandardInputOfCase input;
            const int fd = c.open(input);
            ASSERT_NE(fd, -1) << c.name << ": could not be made";
            input.become(fd);
            keys_from_input = platform::keys_from_standard_input();
        }
        EXPECT_EQ(keys_from_input, c.keys_from_input) << c.name;
    }
    std::filesystem::remove_all(folder);
}

// The output's own keys are not the keyboard now; its close still ends the run.
TEST(StandardInputKeyboard, ReadsAByteAPollUntilTheInputEndsOrTheOutputCloses) {
    screen_test::FakeDisplayOutput output;
    platform::ThreadRealTime time;
    pc::PacedDisplay display(output, time);
    platform::StandardInputKeyboard keyboard(display);
    ASSERT_TRUE(display.set_video_mode(common::VideoMode::graphics_320x200));
    output.typed = {"x"};
    {
        StandardInputOfCase input;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], "+q", 2), 2);
        ::close(ends[1]);
        input.become(ends[0]);
        for (const std::string want : {"+", "q"}) {
            const pc::KeyPoll poll = keyboard.poll_key();
            EXPECT_FALSE(poll.input_ended);
            EXPECT_EQ(poll.key, want);
        }
        EXPECT_TRUE(keyboard.poll_key().input_ended) << "the end of the input";
    }
    {
        StandardInputOfCase input;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        input.keep(ends[1]);  // open, and nothing written: the poll waits
        input.become(ends[0]);
        output.closed_at_input = output.inputs + 3;
        EXPECT_TRUE(keyboard.poll_key().input_ended) << "the output's close";
    }
}

}  // namespace
