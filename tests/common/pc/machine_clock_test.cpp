// The emulated machine speed: what the services cost, and when the machine sleeps.
#include "common/pc/machine_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using pc::MachineClock;
namespace cost = pc::service_cost;

// Per star an erase and a draw, each a read and (as a rule) a write; then one
// key poll, one cursor placement and the nine characters of the caption.
constexpr auto frame_cost(int stars) {
    return stars * 2 * (cost::pixel_read + cost::pixel_write) + cost::key_poll +
           cost::cursor_placement + 9 * cost::character;
}
static_assert(frame_cost(50) >= 9ms && frame_cost(50) <= 11ms,
              "a frame of fifty stars costs about ten milliseconds");
static_assert(frame_cost(0) < frame_cost(50) / 5, "fewer stars make faster frames");

TEST(MachineSpeed, SleepsOnlyWhenAheadAndNeverCatchesUpInABurst) {
    const MachineClock::RealClock::time_point start{};
    // The paced display's lead: one refresh of a 60 Hz output.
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

}  // namespace
