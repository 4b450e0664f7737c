// An output of the paced display that notes what the display asks of it, and
// hands out the keys the test typed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "common/pc/display_output.hpp"

namespace screen_test {

class FakeDisplayOutput final : public pc::DisplayOutput {
  public:
    bool open(std::string& why_not) override {
        ++opens;
        why_not = refusal;
        return refusal.empty();
    }
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override { return period; }
    void present(pc::ScreenMemory& /*screen*/) override { ++presents; }
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenMemory& /*screen*/) override {
        ++inputs;
        for (std::string& key : typed) {
            keys.push(std::move(key));
        }
        typed.clear();
        return closed_at_input == 0 || inputs < closed_at_input;
    }
    void release() override { ++releases; }

    std::string refusal;  // open() refuses with it, when there is one
    std::chrono::nanoseconds period = std::chrono::milliseconds(10);
    std::vector<std::string> typed;  // handed out at the next take_input()
    int closed_at_input = 0;         // the take_input() that finds it closed, from 1; 0: never

    int opens = 0;
    int presents = 0;
    int inputs = 0;
    int releases = 0;
};

}  // namespace screen_test
