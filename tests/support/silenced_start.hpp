// A helper program of the tests (a window manager, a compositor) started in
// the background with its standard handles on /dev/null, so that its chatter
// never mixes with the tests' output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Starts argv[0], looked up on PATH, with `environment` (of a name given
// twice, the later entry). The child's pid, or -1 when fork failed; a program
// that cannot be run ends with 127.
pid_t start_silenced(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment);

}  // namespace test_support
