// The launcher over in-memory fakes: run() goes through start-up and the whole
// flow and tells how the run ended.
#pragma once

#include <algorithm>
#include <string>

#include "common/fatal_report.hpp"
#include "common/runtime.hpp"
#include "fake_dos_system.hpp"
#include "fake_runtime_services.hpp"
#include "launcher/hand_over.hpp"
#include "launcher/launcher_files.hpp"
#include "launcher/launcher_flow.hpp"
#include "launcher/open_file_table.hpp"

namespace test_support {

struct LauncherRun {
    std::string program;   // the host path of the program loaded; empty when none
    int exit_status = -1;  // when the process ended instead
    std::string output;
};

struct LauncherFixture {
    Journal journal;
    FakeConsole console{journal};
    FakeProcess process{journal};
    launcher::OpenFileTable open_files;
    common::Runtime runtime{common::kaldover_module_name, {console, process, &open_files}};
    FakeDosFiles files{journal};
    FakeProcessControl system{journal, files};
    launcher::LauncherFiles launcher_files{runtime, files, open_files};
    launcher::HandOver hand_over{runtime, console, process, system};

    template <typename Body>
    LauncherRun run(Body body) {
        LauncherRun result;
        try {
            runtime.start_up();
            body();
        } catch (const ProgramLoaded& loaded) {
            result.program = loaded.host_path;
        } catch (const ProcessExit& exit) {
            result.exit_status = exit.status;
        }
        result.output = console.output;
        return result;
    }

    LauncherRun run_launcher() {
        return run([this] { launcher::run_launcher(launcher_files, hand_over); });
    }

    [[nodiscard]] bool journal_has(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    [[nodiscard]] std::ptrdiff_t position_of(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) - journal.begin();
    }
};

inline std::string report_of(common::ErrorNumber number) {
    // The report up to the location, which the tests look at separately.
    const std::string full = common::fatal_report_text(number, common::kaldover_module_name, {});
    return full.substr(0, full.find(" at address ") + 12);
}

}  // namespace test_support
