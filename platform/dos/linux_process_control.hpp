// Command run and program start on Linux. The interpreter is a child started
// with vfork and execve; a DOS-form interpreter path is found on drive C: through
// the 8.3 look-up, and the system's "\COMMAND.COM", which no Linux root holds, is the
// doscmd program beside the running launcher (linux_command_run.cpp). An
// interpreter that is the launcher's own file (the same device and inode as
// /proc/self/exe, under any name; without /proc, as the path the launcher was
// started by) is error 5 and never started, since it would start itself without
// end. A program is started with execve of its host file: no search path, and
// never through a shell (linux_program_start.cpp). Given the launcher's
// entries of the working directory, the program is found in it from their one
// read (current_directory_entries.hpp), and a command run has them read anew.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/dos/process_control.hpp"
#include "platform/dos/current_directory_entries.hpp"

namespace platform::dos {

class LinuxProcessControl final : public common::dos::ProcessControl {
  public:
    // `arguments` is the launcher's own argv; a started program gets argv[1..].
    explicit LinuxProcessControl(std::span<char* const> arguments);
    LinuxProcessControl(std::span<char* const> arguments, CurrentDirectoryEntries& entries)
        : LinuxProcessControl(arguments) {
        entries_ = &entries;
    }

    std::vector<common::Text> environment() override;
    std::optional<common::Text> current_directory(char drive) override;
    common::Failure run_interpreter(std::string_view interpreter_path,
                                    std::string_view argument_text) override;
    common::Result<common::dos::ExaminedProgram> examine_program(
        std::string_view program_path) override;
    [[nodiscard]] common::dos::LoadFailed load_program(
        const common::dos::ExaminedProgram& program) override;

  private:
    // The process's environment entries, copied for a child or a started program.
    static std::vector<std::string> environment_copy();
    // argv or envp for the system: pointers into `strings`, closed by a null pointer.
    static std::vector<char*> pointers_to(std::vector<std::string>& strings);

    // The host file of a program path. The part that is the current directory, as
    // current_directory() gave it, is that directory: an alias of a directory on
    // the way can change meanwhile when entries come or go beside it.
    common::Result<std::string> program_host_path(std::string_view program_path) const;
    // A program path as the user names the file: from the current directory when
    // it lies there, in the lower-case form of new files when it is missing.
    [[nodiscard]] std::string object_of(std::string_view program_path,
                                        const common::Result<std::string>& host_path) const;

    struct CurrentDirectory {
        std::string dos_form;
        std::string host;

        // The directory as a path from the root begins, without the drive: "\",
        // "\WORK\SUB\".
        [[nodiscard]] std::string path_prefix() const {
            return "\\" + dos_form + (dos_form.empty() ? "" : "\\");
        }
    };

    std::vector<std::string> arguments_;
    // Worked out once, while the command run waits when there is one: the
    // launcher never leaves its directory.
    std::optional<CurrentDirectory> current_;
    CurrentDirectoryEntries* entries_ = nullptr;
};

}  // namespace platform::dos
