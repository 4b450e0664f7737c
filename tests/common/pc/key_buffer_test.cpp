// The PC keyboard buffer that the display's keys go through.
#include "common/pc/key_buffer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyBuffer, HoldsFifteenKeysOldestFirstAndDropsTheSixteenth) {
    pc::KeyBuffer keys;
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
