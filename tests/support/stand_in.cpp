// Stands in for data01.exe, data02.exe or a command interpreter in the end-to-end
// tests: tells who ran, with which arguments and environment, in which directory,
// with which descriptors open and which signals ignored. The record goes to the
// file named by STAND_IN_RECORD, else to standard output; the exit status is
// STAND_IN_STATUS (0 without it). With STAND_IN_QUIET only the peak memory of the
// process (the launcher's included, which it replaced) and of its children is
// told, for the benchmark.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/support/ignored_signals.hpp"

namespace {

void add_descriptors(std::ostringstream& record) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(fds)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::stoi(name) == ::dirfd(fds)) {
            continue;
        }
        std::error_code error;
        const auto target = std::filesystem::read_symlink("/proc/self/fd/" + name, error);
        record << "fd=" << name << " " << target.string() << "\n";
    }
    ::closedir(fds);
}

long peak_kb(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    std::ostringstream record;
    if (std::getenv("STAND_IN_QUIET") != nullptr) {
        record << "peak_kb=" << peak_kb(RUSAGE_SELF)
               << " children_peak_kb=" << peak_kb(RUSAGE_CHILDREN) << "\n";
    } else {
        record << "program=" << std::filesystem::path(argv[0]).filename().string() << "\n";
        for (int i = 1; i < argc; ++i) {
            record << "arg=[" << argv[i] << "]\n";
        }
        for (char** entry = environ; *entry != nullptr; ++entry) {
            record << "env=[" << *entry << "]\n";
        }
        record << "cwd=" << std::filesystem::current_path().string() << "\n";
        record << "ignored=" << test_support::ignored_signal_mask() << "\n";
        add_descriptors(record);
    }
    if (const char* file = std::getenv("STAND_IN_RECORD")) {
        std::ofstream(file, std::ios::app) << record.str();
    } else {
        std::cout << record.str() << std::flush;
    }
    const char* status = std::getenv("STAND_IN_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
