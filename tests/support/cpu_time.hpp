// The processor time a process has used, as the kernel counts it, so that a
// test or benchmark can tell a run that sleeps from one that spins.
#pragma once

#include <sys/types.h>

namespace test_support {

// User and system CPU time of process `pid` (all its threads) in seconds, at
// the kernel's clock tick; 0 when the process cannot be read.
double cpu_seconds(pid_t pid);

}  // namespace test_support
