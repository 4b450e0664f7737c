// The calling process's set of ignored signals, as the kernel shows it: the hex
// mask of the SigIgn line of /proc/self/status (bit n - 1 for signal n). For the
// test programs that tell which dispositions they were given.
#pragma once

#include <fstream>
#include <string>

namespace test_support {

inline std::string ignored_signal_mask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string label = "SigIgn:\t";
    while (std::getline(status, line)) {
        if (line.rfind(label, 0) == 0) {
            return line.substr(label.size());
        }
    }
    return "?";
}

}  // namespace test_support
