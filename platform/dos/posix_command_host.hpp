// The interpreter's host of command_host.hpp on this system: standard input,
// output and error are descriptors 0, 1 and 2, which the interpreter does not
// own, and redirection targets are those of posix_redirection.hpp.
#pragma once

#include "platform/dos/command_host.hpp"

namespace platform::dos {

class PosixCommandHost final : public CommandHost {
  public:
    PosixCommandHost();

    TextSink& standard_output() override { return output_; }
    TextSink& standard_error() override { return error_; }
    ByteSource& standard_input() override { return input_; }
    bool input_is_terminal() override;
    std::optional<std::string> current_directory_dos_form() override;
    std::unique_ptr<RedirectionTarget> open_redirection(std::string_view dos_path,
                                                        bool append) override;

  private:
    class HandleSink final : public TextSink {
      public:
        explicit HandleSink(int fd) : fd_(fd) {}
        std::optional<WriteFault> write(std::string_view bytes) override;

      private:
        int fd_;
    };

    class HandleSource final : public ByteSource {
      public:
        explicit HandleSource(int fd) : fd_(fd) {}
        common::Result<std::size_t> read(std::span<char> into) override;

      private:
        int fd_;
    };

    HandleSink output_;
    HandleSink error_;
    HandleSource input_;
};

}  // namespace platform::dos
