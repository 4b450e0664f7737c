// The interpreter's host of common/dos/command_host.hpp on this system:
// standard input, output and error are descriptors 0, 1 and 2, which the
// interpreter does not own; the prompt's directory is the working directory in
// DOS form.
//
// A redirection target is only a regular file the interpreter may write, or
// one made when no entry bears the name; any other target (a FIFO, a socket, a
// device node, a directory, a symbolic link, a read-only file, the ports PRN,
// AUX, COMn, LPTn, the clock CLOCK$, whose records a listing is not) cannot be
// opened, and is never opened at all, so that opening it has no effect of its
// own. A file that has other links (a hard link), or another user's file in a
// sticky directory, cannot be opened either: the first would change the file
// under its other names, the second is a file that its owner may rewrite at
// will. Every open may create (O_CREAT), so that the kernel's protections for
// sticky directories apply, and never follows a link. A file is emptied for
// ">" only after these checks.
#pragma once

#include "common/dos/command_host.hpp"
#include "platform/dos/descriptor_source.hpp"

namespace platform::dos {

class PosixCommandHost final : public common::dos::CommandHost {
  public:
    PosixCommandHost();

    common::dos::TextSink& standard_output() override { return output_; }
    common::dos::TextSink& standard_error() override { return error_; }
    common::dos::ByteSource& standard_input() override { return input_; }
    bool input_is_terminal() override;
    std::optional<std::string> current_directory_dos_form() override;
    std::unique_ptr<common::dos::RedirectionTarget> open_redirection(std::string_view dos_path,
                                                                     bool append) override;

  private:
    class HandleSink final : public common::dos::TextSink {
      public:
        explicit HandleSink(int fd) : fd_(fd) {}
        std::optional<common::dos::WriteFault> write(std::string_view bytes) override;

      private:
        int fd_;
    };

    HandleSink output_;
    HandleSink error_;
    DescriptorSource input_;
};

}  // namespace platform::dos
