// The run-time that wraps every run of both programs: the start-up checks before
// the first statement, the one end-of-run sequence, and the fatal error report.
//
//   start_up()  ->  the program's statements  ->  end_of_run()
//                        |
//                        +-- fatal(error) : report, the line on standard error,
//                                           then the end-of-run sequence
//
// The display lets go of what it took (DisplayModeControl::release) once,
// before the run-time's first write and before the end-of-run sequence.
#pragma once

#include <chrono>
#include <string_view>
#include <utility>

#include "common/console.hpp"
#include "common/display_mode.hpp"
#include "common/error_number.hpp"
#include "common/failure_location.hpp"
#include "common/open_files.hpp"
#include "common/process.hpp"
#include "common/result.hpp"

namespace common {

struct RuntimeServices {
    common::Console& console;
    common::Process& process;
    common::OpenFiles* open_files = nullptr;        // none for a program without files
    common::DisplayModeControl* display = nullptr;  // none for a program without a screen
};

// Stands in for the counting loop of 200 x 1,000 empty steps before the key read.
inline constexpr std::chrono::milliseconds closing_key_wait_pause{250};

class Runtime {
  public:
    // `module_name` is the 8-character name printed in the fatal error report.
    Runtime(std::string_view module_name, RuntimeServices services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Start-up checks and set-up. Ends the process itself when a check fails.
    void start_up();

    // The fatal error report on standard output, exactly as it always was, the
    // line that names the failure on standard error, then the end-of-run
    // sequence (whose key wait comes after both). `location` is the program's
    // own call of the operation that failed.
    [[noreturn]] void fatal(const Error& error, FailureLocation location = FailureLocation::here());

    // The line on standard error that names a failure (diagnostic_line).
    void write_diagnostic(const Error& error);

    // The value of an operation's result, or the fatal error of its number
    // reported at `at`: the program's own call of the operation, passed on by a
    // wrapper of it. The location is worked out only when the operation failed.
    template <typename Value>
    Value value_or_fatal(Result<Value> result, CallSite at = CallSite::here()) {
        if (!result.ok()) {
            fatal(result.failure(), at.location());
        }
        return std::move(result).value();
    }

    // The same for an operation without a value.
    void fatal_on_failure(Failure failure, CallSite at = CallSite::here()) {
        if (failure) {
            fatal(*failure, at.location());
        }
    }

    // The normal end of the program.
    [[noreturn]] void end_of_run();

    // Steps 1 and 3 to 5 of the end-of-run sequence without ending the process:
    // files closed, display, break checking and handlers put back. The launcher
    // does this just before another program takes its place.
    void clean_up();

    // Around a command run the launcher hands the system back what its start-up
    // took over, and takes it back afterwards.
    void hand_back();
    void take_back();

    [[nodiscard]] bool input_is_console() const { return input_is_console_; }
    [[nodiscard]] bool output_is_console() const { return output_is_console_; }
    [[nodiscard]] ErrorNumber error_number() const { return error_number_; }

  private:
    [[noreturn]] void end_start_up(std::string_view message);
    [[noreturn]] void run_end_sequence();
    void close_open_files();
    void closing_key_wait();
    void put_display_back();
    void release_display();

    std::string_view module_name_;
    RuntimeServices services_;
    ErrorNumber error_number_ = ErrorNumber::none;
    bool input_is_console_ = false;
    bool output_is_console_ = false;
    bool display_recorded_ = false;
    bool display_released_ = false;
    common::DisplayMode recorded_display_mode_{};
    bool ending_ = false;
};

}  // namespace common
