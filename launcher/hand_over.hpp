// Command run and program start: the two ways the launcher leaves its own code.
//
// Command run hands the system back what the start-up took over, runs the
// interpreter as a child and waits for it, and takes everything back, whether or
// not the interpreter could be started. A launcher that is itself run as a
// launcher's interpreter (command_text.hpp) runs none: error 5.
//
// Program start resolves the file name to its full path and examines the file
// while the launcher is intact (failures are fatal errors like any other), then
// releases the launcher (files closed, start-up changes undone) and loads the
// program in its place. A load that fails after the release ends the process with
// its own exit code and no fatal error report, the program's name and the
// host's reason on standard error.
#pragma once

#include <string_view>

#include "common/console.hpp"
#include "common/dos/process_control.hpp"
#include "common/failure_location.hpp"
#include "common/process.hpp"
#include "common/runtime.hpp"

namespace launcher {

class HandOver {
  public:
    HandOver(common::Runtime& runtime, common::Console& console, common::Process& process,
             common::dos::ProcessControl& system)
        : runtime_(runtime), console_(console), process_(process), system_(system) {}

    void command_run(std::string_view command_text, common::CallSite at = common::CallSite::here());

    [[noreturn]] void program_start(std::string_view file_name,
                                    common::CallSite at = common::CallSite::here());

  private:
    common::Runtime& runtime_;
    common::Console& console_;
    common::Process& process_;
    common::dos::ProcessControl& system_;
};

}  // namespace launcher
