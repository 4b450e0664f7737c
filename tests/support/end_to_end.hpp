// What the end-to-end tests share: the programs under test, and the record a
// stand-in program leaves.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test_support {

inline const std::string kaldover_program = KALDOVER;
inline const std::string doscmd_program = DOSCMD;
inline const std::string stand_in_program = STAND_IN;
inline const std::string program_start_probe = PROGRAM_START_PROBE;

struct StandInRecord {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<std::string> descriptors;  // "N target" for every open descriptor
    std::string working_directory;
    unsigned long long ignored_signals = 0;
    bool ran = false;
};

inline StandInRecord parse_record(const std::string& text) {
    StandInRecord record;
    std::istringstream lines(text);
    std::string line;
    const auto bracketed = [](const std::string& l, std::size_t prefix) {
        return l.substr(prefix + 1, l.size() - prefix - 2);
    };
    while (std::getline(lines, line)) {
        if (line.rfind("program=", 0) == 0) {
            record.program = line.substr(8);
            record.ran = true;
        } else if (line.rfind("arg=[", 0) == 0) {
            record.arguments.push_back(bracketed(line, 4));
        } else if (line.rfind("env=[", 0) == 0) {
            record.environment.push_back(bracketed(line, 4));
        } else if (line.rfind("fd=", 0) == 0) {
            record.descriptors.push_back(line.substr(3));
        } else if (line.rfind("cwd=", 0) == 0) {
            record.working_directory = line.substr(4);
        } else if (line.rfind("ignored=", 0) == 0) {
            record.ignored_signals = std::stoull(line.substr(8), nullptr, 16);
        }
    }
    return record;
}

}  // namespace test_support
