// The host as the command interpreter doscmd sees it: its standard handles,
// whether command lines come from a terminal, the current directory for the
// prompt, and the places that ">" and ">>" name. Its directories, which DIR
// lists, are directory_host.hpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/dos/line_reader.hpp"

namespace common::dos {

// Why a write failed, as the interpreter tells it.
enum class WriteFault {
    disk_full,  // no space left, a quota or a file size limit
    device,     // any other failure
};

// A place the interpreter's text goes to.
class TextSink {
  public:
    virtual ~TextSink() = default;

    // Writes every byte; the fault when a write failed.
    virtual std::optional<WriteFault> write(std::string_view bytes) = 0;
};

// The place that ">" or ">>" names, opened before the command runs: a regular
// file the interpreter may write, or one of the DOS devices NUL (whatever is
// written goes nowhere) and CON (standard output).
class RedirectionTarget : public TextSink {
  public:
    enum class Kind { file, nowhere, console };

    [[nodiscard]] virtual Kind kind() const = 0;

    // After a write into the file failed: the file as it was found, empty after
    // ">" (it was emptied before the command ran), its former length after ">>".
    virtual void undo_writes() = 0;
};

class CommandHost {
  public:
    virtual ~CommandHost() = default;

    virtual TextSink& standard_output() = 0;
    virtual TextSink& standard_error() = 0;
    virtual ByteSource& standard_input() = 0;

    // Whether standard input is a terminal, where a prompt is shown.
    virtual bool input_is_terminal() = 0;

    // The current directory of drive C: in DOS form ("WORK\SUB", "" at the
    // root); nothing when it cannot be told.
    virtual std::optional<std::string> current_directory_dos_form() = 0;

    // The target that the DOS path `dos_path` names, opened for ">" or, with
    // `append`, ">>"; nothing when it cannot be opened.
    virtual std::unique_ptr<RedirectionTarget> open_redirection(std::string_view dos_path,
                                                                bool append) = 0;
};

}  // namespace common::dos
