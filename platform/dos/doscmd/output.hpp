// Buffered output of the interpreter to a descriptor it does not own (standard
// output, standard error, or a redirection file). A write that fails loses the
// text and nothing else: a full disk behind a redirection never stops a command.
#pragma once

#include <string>
#include <string_view>

namespace doscmd {

class Output {
  public:
    explicit Output(int fd) : fd_(fd) {}
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    void flush();

  private:
    static constexpr std::size_t flush_bytes = std::size_t{64} * 1024;
    int fd_;
    std::string buffer_;
};

}  // namespace doscmd
