// The paced display's output in the terminal that standard output is: the
// screen memory drawn as pixel graphics when the terminal offers them (sixel
// or kitty images), otherwise in braille text cells; only what changed is
// sent, at most once a refresh (60 per second). The terminal's keys are
// decoded from the bytes it sends (key_decoder.hpp); its hang-up closes the
// output.
//
// The terminal is taken when the output opens (terminal_session.hpp) and given
// back exactly as it was found when it is released.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/pc/display_output.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace platform {

class TerminalSession;
class CellPicture;
class PixelPicture;

// Whether `output_fd` is a terminal, which the output could draw on.
bool is_terminal(int output_fd);

class TerminalOutput final : public pc::DisplayOutput {
  public:
    explicit TerminalOutput(int output_fd);
    ~TerminalOutput() override;
    TerminalOutput(const TerminalOutput&) = delete;
    TerminalOutput& operator=(const TerminalOutput&) = delete;

    // False when the terminal cannot be taken: with a reason when it cannot
    // be read for its keys (terminal_session.hpp), otherwise without.
    bool open(std::string& why_not) override;
    [[nodiscard]] std::chrono::nanoseconds refresh_period() const override;
    void present(const pc::ScreenFrame& frame) override;
    bool take_input(pc::KeyBuffer& keys, const pc::ScreenFrame& shown) override;
    void release() override;

  private:
    void lay_out();
    bool handle_input(pc::KeyBuffer& key_buffer);

    int output_fd_;
    std::unique_ptr<TerminalSession> session_;
    std::unique_ptr<CellPicture> cells_;
    std::unique_ptr<PixelPicture> pixels_;
    std::vector<char32_t> shown_cells_;
    bool cleared_ = true;    // the terminal shows black only: everything is drawn
    bool released_ = false;  // given back: nothing more is drawn
    KeyDecoder decoder_;
    std::vector<std::string> early_keys_;  // typed before the terminal answered
};

}  // namespace platform
