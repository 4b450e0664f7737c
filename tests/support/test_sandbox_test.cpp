// The sandbox that every test process runs in, and the environments that the
// helpers hand to the programs they start.
#include "test_sandbox.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "wait_for_exit.hpp"

namespace {

using namespace std::chrono_literals;

struct Folder {
    const char* variable;
    const char* name;
};
constexpr Folder folders[] = {
    {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"},
};

unsigned mode_of(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : 0U;
}

TEST(TestSandbox, HomeXdgFoldersAndRuntimeDirectoryArePrivateFoldersOfTheProcess) {
    const std::string& root = test_support::enter_sandbox();
    EXPECT_EQ(root.rfind("/tmp/", 0), 0U) << root;
    EXPECT_EQ(mode_of(root), 0700U);
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.variable);
        const char* value = std::getenv(f.variable);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::string(value), root + "/" + f.name);
        EXPECT_TRUE(std::filesystem::is_directory(value));
        EXPECT_EQ(mode_of(value), 0700U);
    }
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(bus, nullptr);
    EXPECT_STREQ(bus, "disabled:");
    EXPECT_EQ(&test_support::enter_sandbox(), &root) << "entered again";
}

TEST(TestSandbox, AStartedProgramHasIt) {
    const std::string& root = test_support::enter_sandbox();
    const test_support::RunResult result = test_support::run_program({.argv = {"/usr/bin/env"}});
    ASSERT_EQ(result.exit_status, 0);
    const std::string lines = "\n" + result.output;
    for (const Folder& f : folders) {
        EXPECT_NE(lines.find(std::string("\n") + f.variable + "=" + root + "/" + f.name + "\n"),
                  std::string::npos)
            << f.variable << " in" << lines;
    }
    EXPECT_NE(lines.find("\nDBUS_SESSION_BUS_ADDRESS=disabled:\n"), std::string::npos) << lines;
}

// A child forked without exec that ends through exit() runs the process's
// destructors too: the sandbox stays for the test process.
TEST(TestSandbox, AForkedChildEndingThroughExitLeavesIt) {
    const std::string& root = test_support::enter_sandbox();
    (void)std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::exit(0);
    }
    ASSERT_TRUE(test_support::wait_for_exit(pid, 10s).has_value());
    for (const Folder& f : folders) {
        EXPECT_TRUE(std::filesystem::is_directory(root + "/" + f.name)) << f.name;
    }
}

// Whether process `pid` runs: its /proc entry is there and it is no zombie.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.size() > name_end + 2 &&
           line[name_end + 2] != 'Z' && line[name_end + 2] != 'X';
}

// A program left in the background of a process's sandbox is ended when that
// process ends, and named on its standard error.
TEST(TestSandbox, WhatStillRunsWhenTheProcessEndsIsEndedAndNamed) {
    const test_support::RunResult result =
        test_support::run_program({.argv = {BACKGROUND_LEAVER}, .capture_errors = true});
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    const pid_t left = static_cast<pid_t>(std::stol(result.output));
    bool still_running = running(left);
    for (int tries = 0; tries < 100 && still_running; ++tries) {
        std::this_thread::sleep_for(10ms);
        still_running = running(left);
    }
    EXPECT_FALSE(still_running) << "sleep " << left << " still runs";
    if (still_running) {
        (void)kill(left, SIGKILL);
    }
    EXPECT_EQ(result.errors, "test sandbox: sleep (pid " + std::to_string(left) +
                                 ") still ran when the test process ended; ended it\n");
}

TEST(MergedEnvironment, TheLastEntryOfANameIsKeptInItsPlace) {
    using Entries = std::vector<std::string>;
    const struct {
        const char* name;
        Entries entries;
        Entries merged;
    } cases[] = {
        {"none", {}, {}},
        {"each name once", {"A=1", "B=2"}, {"A=1", "B=2"}},
        {"a name again", {"A=1", "B=2", "A=3"}, {"B=2", "A=3"}},
        {"three times", {"A=1", "A=2", "B=", "A=3"}, {"B=", "A=3"}},
        {"one name the start of another", {"A=1", "AB=2", "A_=3"}, {"A=1", "AB=2", "A_=3"}},
        {"values with = and empty ones", {"A=x=y", "B=", "A="}, {"B=", "A="}},
        {"names differing in case", {"a=1", "A=2"}, {"a=1", "A=2"}},
        {"an entry without =", {"JUNK", "A=1", "JUNK"}, {"A=1", "JUNK"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test_support::merged_environment(c.entries), c.merged) << c.name;
    }
}

// A program started with an environment takes the later entry of a name
// (getenv would take the first): the tests add theirs to a copy of the
// process's, whose HOME and XDG folders are the sandbox's.
TEST(MergedEnvironment, ProgramsStartedWithAnEnvironmentTakeTheLaterEntry) {
    const test_support::RunResult result = test_support::run_program(
        {.argv = {"/usr/bin/printenv", "XDG_RUNTIME_DIR", "HOME", "DBUS_SESSION_BUS_ADDRESS"},
         .environment = std::vector<std::string>{
             "XDG_RUNTIME_DIR=/run/first", "HOME=/home/only", "XDG_RUNTIME_DIR=/run/second",
             "DBUS_SESSION_BUS_ADDRESS=disabled:", "DBUS_SESSION_BUS_ADDRESS=unix:path=/bus"}});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, "/run/second\n/home/only\nunix:path=/bus\n");
}

}  // namespace
