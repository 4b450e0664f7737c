// Descriptor reads and writes: whole reads up to the end, errno of a failure,
// and calls made again when a signal handler interrupts them.
#include "platform/runtime/posix_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        close_reader();
        close_writer();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    [[nodiscard]] int reader() const { return ends[0]; }
    [[nodiscard]] int writer() const { return ends[1]; }
    void close_reader() { close_end(ends[0]); }
    void close_writer() { close_end(ends[1]); }

  private:
    static void close_end(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

TEST(PosixIo, ReadsUntilFullOrTheEndAndGivesTheErrnoOfAFailure) {
    Pipe pipe;
    ASSERT_EQ(platform::write_all(pipe.writer(), "abcdef"), 0);
    pipe.close_writer();
    std::string four(4, '.');
    EXPECT_EQ(platform::read_fully(pipe.reader(), four).bytes, 4U);
    EXPECT_EQ(four, "abcd");
    std::string rest(4, '.');
    const platform::ReadOutcome at_end = platform::read_fully(pipe.reader(), rest);
    EXPECT_EQ(at_end.bytes, 2U) << "fewer bytes only at the end";
    EXPECT_EQ(at_end.error, 0);
    EXPECT_EQ(platform::read_some(pipe.reader(), rest).bytes, 0U);

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file.get());
    ASSERT_EQ(platform::write_all(fd, "0123456789"), 0);
    std::string middle(3, '.');
    EXPECT_EQ(platform::read_fully_at(fd, middle, 4).bytes, 3U);
    EXPECT_EQ(middle, "456");
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10) << "the descriptor's position stays";
    EXPECT_EQ(platform::read_fully_at(fd, middle, 9).bytes, 1U);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(platform::write_all(full, "x"), ENOSPC);
    ::close(full);
    pipe.close_reader();
    EXPECT_EQ(platform::read_some(pipe.reader(), rest).error, EBADF);
    EXPECT_EQ(platform::read_fully(pipe.reader(), rest).error, EBADF);
}

std::atomic<int> alarms{0};

void count_alarm(int /*signal_number*/) {
    alarms.fetch_add(1);
}

// SIGALRM every millisecond, with a handler installed without SA_RESTART, so
// that a blocked read or write of this thread returns EINTR; other threads
// started meanwhile have it blocked.
class InterruptingAlarm {
  public:
    InterruptingAlarm() {
        struct sigaction action {};
        action.sa_handler = &count_alarm;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &previous_);
        const itimerval every_millisecond{{0, 1000}, {0, 1000}};
        setitimer(ITIMER_REAL, &every_millisecond, nullptr);
    }
    ~InterruptingAlarm() {
        const itimerval stopped{};
        setitimer(ITIMER_REAL, &stopped, nullptr);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    InterruptingAlarm(const InterruptingAlarm&) = delete;
    InterruptingAlarm& operator=(const InterruptingAlarm&) = delete;

    // Starts `work` on a thread that never takes the alarm.
    template <typename Work>
    static std::jthread thread_without_alarm(Work work) {
        sigset_t alarm_only;
        sigemptyset(&alarm_only);
        sigaddset(&alarm_only, SIGALRM);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &alarm_only, &before);
        std::jthread thread(std::move(work));
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return thread;
    }

  private:
    struct sigaction previous_ {};
};

TEST(PosixIo, AReadOrWriteInterruptedByASignalIsMadeAgain) {
    const InterruptingAlarm alarm;
    {
        Pipe pipe;
        const std::jthread writer = InterruptingAlarm::thread_without_alarm([&pipe] {
            for (const char* piece : {"one ", "two ", "three"}) {
                std::this_thread::sleep_for(20ms);
                EXPECT_EQ(platform::write_all(pipe.writer(), piece), 0);
            }
        });
        std::string got(13, '.');
        const int alarms_before = alarms.load();
        const platform::ReadOutcome read = platform::read_fully(pipe.reader(), got);
        EXPECT_GT(alarms.load(), alarms_before) << "the read was waiting while alarms came";
        EXPECT_EQ(read.error, 0);
        EXPECT_EQ(got.substr(0, read.bytes), "one two three");
    }
    {
        // More than a pipe holds, read slowly: the write waits, and is interrupted.
        Pipe pipe;
        const std::string bytes(std::size_t{1} << 20U, 'x');
        std::size_t received = 0;
        std::jthread reader = InterruptingAlarm::thread_without_alarm([&pipe, &received] {
            std::string chunk(std::size_t{64} * 1024, '.');
            std::this_thread::sleep_for(20ms);
            while (true) {
                const platform::ReadOutcome read = platform::read_some(pipe.reader(), chunk);
                if (read.bytes == 0) {
                    return;
                }
                received += read.bytes;
            }
        });
        const int alarms_before = alarms.load();
        EXPECT_EQ(platform::write_all(pipe.writer(), bytes), 0);
        EXPECT_GT(alarms.load(), alarms_before);
        pipe.close_writer();
        reader.join();
        EXPECT_EQ(received, bytes.size());
    }
}

// A descriptor that does not block: the write waits for it to take more, and
// gives up at its deadline when nothing reads.
TEST(PosixIo, AWriteByADeadlineWaitsForRoomButNotPastTheDeadline) {
    const std::string bytes(std::size_t{1} << 20U, 'x');
    {
        Pipe pipe;
        ASSERT_EQ(::fcntl(pipe.writer(), F_SETFL, O_NONBLOCK), 0);
        std::size_t received = 0;
        std::jthread reader([&pipe, &received] {
            std::string chunk(std::size_t{64} * 1024, '.');
            while (true) {
                const platform::ReadOutcome read = platform::read_some(pipe.reader(), chunk);
                if (read.bytes == 0) {
                    return;
                }
                received += read.bytes;
            }
        });
        EXPECT_EQ(
            platform::write_all_by(pipe.writer(), bytes, std::chrono::steady_clock::now() + 20s),
            0);
        pipe.close_writer();
        reader.join();
        EXPECT_EQ(received, bytes.size());
    }
    {
        Pipe pipe;
        ASSERT_EQ(::fcntl(pipe.writer(), F_SETFL, O_NONBLOCK), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::write_all_by(pipe.writer(), bytes, start + 100ms), ETIMEDOUT);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 100ms);
        EXPECT_LT(took, 5s);
    }
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(platform::write_all_by(full, "x", std::chrono::steady_clock::now() + 20s), ENOSPC);
    ::close(full);
}

}  // namespace
