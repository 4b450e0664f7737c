// Large directories: 100,000 entries, and thousands of long names whose 8.3
// aliases collide, listed by doscmd and run through kaldover in bounded time.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>

#include "fault_matrix.hpp"

namespace {

using matrix::Sandbox;

// Generous for a slow, busy CI machine; a few seconds here.
constexpr std::chrono::seconds time_bound{60};

void create_empty_files(const Sandbox& s, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const int fd = ::open(s.at(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
}

std::string zero_padded(int number, std::size_t digits) {
    const std::string text = std::to_string(number);
    return std::string(digits - std::min(digits, text.size()), '0') + text;
}

// The entries of a listing: name and extension fields with their blanks cut.
std::vector<std::string> listed_names(const std::string& listing) {
    std::vector<std::string> names;
    std::size_t at = 0;
    for (int line = 0; at < listing.size(); ++line) {
        const std::size_t end = listing.find("\r\n", at);
        const std::string text = listing.substr(at, end - at);
        at = end == std::string::npos ? listing.size() : end + 2;
        if (line < 5) {
            continue;
        }
        if (text.empty() || text[0] == ' ') {
            break;
        }
        const auto trimmed = [](const std::string& field) {
            return field.substr(0, field.find_last_not_of(' ') + 1);
        };
        const std::string extension = trimmed(text.substr(9, 3));
        names.push_back(trimmed(text.substr(0, 8)) + (extension.empty() ? "" : "." + extension));
    }
    return names;
}

// 100,000 files of short names and a state file that starts data02.exe.
void fill_with_one_hundred_thousand_entries(const Sandbox& s) {
    std::vector<std::string> names;
    names.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        names.push_back("f" + zero_padded(i, 7) + ".dat");
    }
    create_empty_files(s, names);
    s.write("KALDOVER.SWP", std::string("\xEC\x03", 2));
}

struct Timed {
    test_support::RunResult result;
    double seconds = 0;
};

Timed timed_run(const Sandbox& s, std::vector<std::string> argv, const std::string& what) {
    const auto start = std::chrono::steady_clock::now();
    Timed timed{test_support::run_program({.argv = std::move(argv),
                                           .environment = s.environment(),
                                           .working_directory = s.work(),
                                           .timeout = time_bound})};
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ time     ] " << what << ": " << timed.seconds << " s (bound "
              << time_bound.count() << " s)\n";
    EXPECT_FALSE(timed.result.timed_out) << what << " took over " << time_bound.count() << " s";
    return timed;
}

TEST(FaultMatrix, ADirectoryOfOneHundredThousandEntries) {
    Sandbox s;
    fill_with_one_hundred_thousand_entries(s);

    const Timed dir =
        timed_run(s, {test_support::doscmd_program, "/C dir"}, "doscmd dir, 100,003 entries");
    const std::vector<std::string> listed = listed_names(dir.result.output);
    EXPECT_EQ(listed.size(), 100'000U + 5U) << "the files, KALDOVER.SWP, data01/02, . and ..";
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());

    const auto before = matrix::state_of(s.at("KALDOVER.SWP"));
    const Timed run = timed_run(s, {test_support::kaldover_program}, "kaldover, 100,003 entries");
    EXPECT_EQ(run.result.exit_status, matrix::started_program_status) << run.result.output;
    EXPECT_EQ(test_support::parse_record(run.result.output).program, "data02.exe");
    EXPECT_TRUE(matrix::state_of(s.at("KALDOVER.SWP")) == before);
    EXPECT_FALSE(s.has_listing());
}

// A limit of address space (ulimit -v) that the listing of 100,000 entries
// fits in (it takes some 15 MB) once its helper threads do not each take a
// stack as large as the main thread's, and one that it does not fit in: then
// DOS's memory error, never an abort, and the launcher says what failed. Not
// under the sanitizers, whose shadow memory no such limit holds.
TEST(FaultMatrix, OneHundredThousandEntriesUnderALimitOfMemory) {
    if (SANITIZED) {
        GTEST_SKIP() << "the sanitizers' shadow memory exceeds any limit of address space";
    }
    Sandbox s;
    fill_with_one_hundred_thousand_entries(s);
    const auto limited = [&s](int kib, const std::vector<std::string>& argv) {
        std::vector<std::string> command = {
            "/bin/sh", "-c", "ulimit -v " + std::to_string(kib) + "; exec \"$@\"", "limited"};
        command.insert(command.end(), argv.begin(), argv.end());
        return test_support::run_program({.argv = command,
                                          .environment = s.environment(),
                                          .working_directory = s.work(),
                                          .capture_errors = true,
                                          .timeout = time_bound});
    };
    constexpr int fits = 64 * 1024;
    constexpr int too_little = 12 * 1024;

    const auto listed = limited(fits, {test_support::doscmd_program, "/C dir"});
    EXPECT_EQ(listed.exit_status, 0) << listed.errors;
    EXPECT_EQ(listed_names(listed.output).size(), 100'000U + 5U);
    EXPECT_EQ(listed.errors, "");

    const auto started = limited(fits, {test_support::kaldover_program});
    EXPECT_EQ(started.exit_status, matrix::started_program_status) << started.output;
    EXPECT_EQ(test_support::parse_record(started.output).program, "data02.exe");
    EXPECT_FALSE(s.has_listing());

    const auto refused = limited(too_little, {test_support::doscmd_program, "/C dir"});
    EXPECT_EQ(refused.exit_status, 8) << "DOS's code for insufficient memory";
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors, "Insufficient memory\r\n");

    // The listing stays, as on every fatal path, emptied by the interpreter.
    const auto reported = limited(too_little, {test_support::kaldover_program});
    EXPECT_EQ(reported.exit_status, 1);
    EXPECT_EQ(matrix::masked(reported.output), matrix::report("Out of memory"));
    EXPECT_EQ(reported.errors, "Insufficient memory\r\nkaldover: " + test_support::doscmd_program +
                                   ": Ran out of memory (exit status 8)\n");
    EXPECT_EQ(s.read("temp"), "");
}

TEST(FaultMatrix, ThousandsOfLongNamesWithCollidingAliases) {
    Sandbox s;
    constexpr int long_names = 5'000;
    std::vector<std::string> names;
    names.reserve(long_names + 6);
    for (int i = 0; i < long_names; ++i) {
        names.push_back("kaldover state " + zero_padded(i, 5) + ".swp");
    }
    // Names that must never be taken for the state file, in any number.
    for (const char* decoy : {"kaldover.swp.bak", "KALDOVERX.SWP", "kaldover.swpx", "Kaldover.Swp.",
                              " kaldover.swp", "kaldover .swp"}) {
        names.emplace_back(decoy);
    }
    create_empty_files(s, names);

    const Timed dir = timed_run(s, {test_support::doscmd_program, "/C dir"},
                                "doscmd dir, 5,000 colliding long names");
    const std::vector<std::string> listed = listed_names(dir.result.output);
    EXPECT_EQ(listed.size(), names.size() + 4U);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
        << "two entries share an 8.3 name";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "KALDOVER.SWP"), 0);
    int highest = 0;
    for (const std::string& name : listed) {
        if (const std::size_t tilde = name.find('~'); tilde != std::string::npos) {
            highest = std::max(highest, std::atoi(name.c_str() + tilde + 1));
        }
    }
    std::cout << "[ aliases  ] highest ~N: " << highest << "\n";
    EXPECT_GE(highest, 1000) << "aliases collide up to ~N in the thousands";

    const Timed run =
        timed_run(s, {test_support::kaldover_program}, "kaldover, 5,000 colliding long names");
    EXPECT_EQ(run.result.exit_status, matrix::started_program_status) << run.result.output;
    EXPECT_EQ(test_support::parse_record(run.result.output).program, "data01.exe");
    EXPECT_FALSE(s.has_listing());
}

}  // namespace
