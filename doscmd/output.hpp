// Buffered output of the interpreter to a place it does not own (standard
// output, standard error, a redirection target). The first write that fails
// ends the output: the rest of the text is lost, and the fault is kept for the
// caller, who decides what a failure means for the place the text went to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/dos/command_host.hpp"

namespace doscmd {

class Output {
  public:
    explicit Output(common::dos::TextSink& sink) : sink_(sink) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    void flush();

    // The fault of the write that failed; nothing while every write has succeeded.
    [[nodiscard]] std::optional<common::dos::WriteFault> failure() const { return failure_; }

  private:
    static constexpr std::size_t flush_bytes = std::size_t{64} * 1024;
    common::dos::TextSink& sink_;
    std::optional<common::dos::WriteFault> failure_;
    std::string buffer_;
};

}  // namespace doscmd
