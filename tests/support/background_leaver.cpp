// Enters the test sandbox as a test program does, starts a program that stays
// in the background after its parent shell has ended, prints that program's
// pid and ends: for the sandbox's test of what it ends at the process's end.
#include <cstdio>

#include "child_process.hpp"
#include "test_sandbox.hpp"

int main() {
    (void)test_support::enter_sandbox();
    const test_support::RunResult started = test_support::run_program(
        {.argv = {"/bin/sh", "-c", "sleep 30 </dev/null >/dev/null 2>&1 & echo $!"}});
    (void)std::fputs(started.output.c_str(), stdout);
    return started.exit_status;
}
