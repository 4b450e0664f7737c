// The emulated machine speed, and the keyboard buffer of the window display.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/key_buffer.hpp"
#include "platform/screen/machine_clock.hpp"

namespace {

using namespace std::chrono_literals;
using platform::MachineClock;
namespace cost = platform::service_cost;

// Per star an erase and a draw, each a read and a write; then one key poll, one
// cursor placement and the nine characters of the caption.
constexpr auto frame_cost(int stars) {
    return stars * 2 * (cost::pixel_read + cost::pixel_write) + cost::key_poll +
           cost::cursor_placement + 9 * cost::character;
}
static_assert(frame_cost(50) >= 9ms && frame_cost(50) <= 11ms,
              "a frame of fifty stars costs about ten milliseconds");
static_assert(frame_cost(0) < frame_cost(50) / 5, "fewer stars make faster frames");

TEST(MachineSpeed, SleepsOnlyWhenAheadAndNeverCatchesUpInABurst) {
    const MachineClock::RealClock::time_point start{};
    // The window's lead: one refresh of a 60 Hz display.
    MachineClock clock(start, 16667us);
    // Real time is looked at only every check interval of machine time.
    EXPECT_FALSE(clock.charge(400us));
    EXPECT_TRUE(clock.charge(100us));
    EXPECT_FALSE(clock.wake_time(start).has_value()) << "half a millisecond ahead: no sleep";

    for (int i = 0; i < 16; ++i) {
        clock.charge(1ms);
    }
    EXPECT_FALSE(clock.wake_time(start + 1ms).has_value()) << "15.5 ms ahead: less than the lead";
    for (int i = 0; i < 4; ++i) {
        clock.charge(1ms);
    }
    const auto wake = clock.wake_time(start + 1ms);
    ASSERT_TRUE(wake.has_value());
    EXPECT_EQ(*wake, start + 20500us) << "sleeps until real time reaches the machine's";

    // A second behind (a stall): moved up to the largest lag, no burst.
    EXPECT_FALSE(clock.wake_time(start + 1s).has_value());
    EXPECT_EQ(clock.machine_time(), start + 1s - MachineClock::max_lag);
}

TEST(KeyBuffer, HoldsFifteenKeysOldestFirstAndDropsTheSixteenth) {
    platform::KeyBuffer keys;
    EXPECT_FALSE(keys.take().has_value());
    for (int round = 0; round < 2; ++round) {  // the second round wraps around the ring
        for (int i = 0; i < 15; ++i) {
            EXPECT_TRUE(keys.push(std::string(1, static_cast<char>('a' + i))));
        }
        EXPECT_FALSE(keys.push("z"));
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(keys.take(), std::string(1, static_cast<char>('a' + i)));
        }
        EXPECT_FALSE(keys.take().has_value());
        keys.push("x");
        EXPECT_EQ(keys.take(), "x");
    }
}

}  // namespace
