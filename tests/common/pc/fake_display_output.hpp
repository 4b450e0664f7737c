// An output of the paced display that notes what the display asks of it, and
// hands out the keys the test typed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/pc/display_output.hpp"

namespace screen_test {

class FakeDisplayOutput final : public pc::DisplayOutput {
  public:
    bool open(std::string& why_not) override {
        ++opens;
        if (while_opening) {
            while_opening();
        }
        why_not = refusal;
        return refusal.empty();
    }
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override { return period; }
    [[nodiscard]] std::optional<long> picture_signal() const override { return signal; }
    void present(const pc::ScreenFrame& frame) override {
        ++presents;
        width_px = frame.width_px;
        indices.assign(frame.indices.begin(), frame.indices.end());
        changes.assign(frame.changes.begin(), frame.changes.end());
        whole = frame.whole;
        if (while_presenting) {
            while_presenting();
        }
    }
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& /*shown*/) override {
        ++inputs;
        for (std::string& key : typed) {
            keys.push(std::move(key));
        }
        typed.clear();
        return closed_at_input == 0 || inputs < closed_at_input;
    }
    void release() override { ++releases; }

    std::string refusal;                     // open() refuses with it, when there is one
    std::function<void()> while_opening;     // what the opening does meanwhile (takes time)
    std::function<void()> while_presenting;  // looks at each frame as it is presented
    std::chrono::nanoseconds period = std::chrono::milliseconds(10);
    std::optional<long> signal;      // the host's picture signal, for an output that has one
    std::vector<std::string> typed;  // handed out at the next take_input()
    int closed_at_input = 0;         // the take_input() that finds it closed, from 1; 0: never

    // The last frame presented.
    int width_px = 0;
    std::vector<std::uint8_t> indices;
    std::vector<pc::PictureRect> changes;
    bool whole = false;

    int opens = 0;
    int presents = 0;
    int inputs = 0;
    int releases = 0;
};

}  // namespace screen_test
