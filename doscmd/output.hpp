// Buffered output of the interpreter to a descriptor it does not own (standard
// output, standard error, or a redirection file), or to nowhere (the NUL
// device). The first write that fails ends the output: the rest of the text is
// lost, and the error is kept for the caller, who decides what a failure means
// for the place the text went to.
#pragma once

#include <string>
#include <string_view>

namespace doscmd {

class Output {
  public:
    // Output that goes nowhere.
    static constexpr int discarded = -1;

    explicit Output(int fd) : fd_(fd) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    void flush();

    // The errno of the write that failed; 0 while every write has succeeded.
    [[nodiscard]] int failure() const { return failure_; }

  private:
    static constexpr std::size_t flush_bytes = std::size_t{64} * 1024;
    int fd_;
    int failure_ = 0;
    std::string buffer_;
};

}  // namespace doscmd
