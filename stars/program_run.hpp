// The run of `stars` on a display, as every build of the program has it: the
// run-time's start-up, the star field, and the end of the run. An exception is
// a failure of the run-time itself, reported as its fatal errors are, after
// the display has let go: memory that cannot be had is "Out of memory" (7),
// anything else an error the run-time has no message for ("Unprintable
// error", 255), its text the reason on standard error. The console and the
// process are the host's: the terminal and Linux natively, the page in the
// browser.
#pragma once

#include <exception>
#include <new>

#include "common/console.hpp"
#include "common/fatal_report.hpp"
#include "common/process.hpp"
#include "common/runtime.hpp"
#include "platform/screen/keyboard.hpp"
#include "platform/screen/time_of_day.hpp"
#include "platform/screen/video.hpp"
#include "stars/random_source.hpp"
#include "stars/stars_program.hpp"

namespace stars {

template <platform::Video Display>
[[noreturn]] void run_program(Display& display, platform::Keyboard& keyboard,
                              common::Console& console, common::Process& process) {
    common::Runtime runtime(common::stars_module_name, {console, process, nullptr, &display});
    runtime.start_up();
    platform::SystemClock clock;
    SeededRandomSource random;
    try {
        run_stars<Display>(runtime, {display, keyboard, clock, random});
    } catch (const std::bad_alloc&) {
        runtime.fatal(common::ErrorNumber::out_of_memory);
    } catch (const std::exception& failure) {
        runtime.fatal({common::ErrorNumber::unprintable_error, "", failure.what()});
    } catch (...) {
        runtime.fatal(common::ErrorNumber::unprintable_error);
    }
}

}  // namespace stars
