// The fault matrix of what the launcher runs: the program file it hands over
// to, and the interpreter that COMSPEC names, from a missing file or the
// launcher itself to one that writes a million lines.
#include <gtest/gtest.h>

#include "fault_matrix.hpp"

namespace {

using matrix::fatal;
using matrix::Outcome;
using matrix::Row;
using matrix::Sandbox;
using matrix::started;

void replace_data01(Sandbox& s, const std::string& bytes, unsigned mode) {
    std::filesystem::remove(s.at("data01.exe"));
    s.write("data01.exe", bytes);
    s.mode("data01.exe", mode);
}

const std::string heading =
    R"(printf '\r\n Volume in drive C has no label\r\n Volume Serial Number is 0000-0000\r\n)"
    R"( Directory of C:\\WORK\r\n\r\n')";
const std::string state_entry_and_summary =
    R"(printf 'KALDOVER SWP         2 01-01-80  12:00a\r\n        1 file(s)          2 bytes\r\n')";
const std::string code_1004("\xEC\x03", 2);

// A load that fails after the hand-over has no report; its message does not say
// which file it was, the line on standard error does.
const Outcome bad_format{255, "\r\nrun-time error R6006\r\n- bad format on exec\r\n", false,
                         "kaldover: data01.exe: Exec format error\n"};

TEST(FaultMatrix, ProgramFile) {
    matrix::check_rows({
        {.name = "missing: 53",
         .prepare = [](Sandbox& s) { std::filesystem::remove(s.at("data01.exe")); },
         .want = fatal("File not found", "data01.exe: No such file or directory")},
        {.name = "shorter than 28 bytes (an executable 17-byte script): 53",
         .prepare = [](Sandbox& s) { replace_data01(s, "#!/bin/sh\nexit 0\n", 0755); },
         .want = fatal("File not found", "data01.exe: Too short for a program (under 28 bytes)")},
        {.name = "not executable (mode 0644): refused while the launcher is intact, 75",
         .prepare = [](Sandbox& s) { s.mode("data01.exe", 0644); },
         .want = fatal("Path/File access error", "data01.exe: Permission denied")},
        {.name = "a directory: no program, 75",
         .prepare =
             [](Sandbox& s) {
                 std::filesystem::remove(s.at("data01.exe"));
                 std::filesystem::create_directory(s.at("data01.exe"));
             },
         .want = fatal("Path/File access error", "data01.exe: Is a directory")},
        {.name = "an MZ header: the host cannot load it, bad format after the release (255)",
         .prepare = [](Sandbox& s) { replace_data01(s, "MZ" + std::string(62, '\0'), 0755); },
         .want = bad_format},
        {.name = "31 bytes of text, executable: no format the host loads, bad format (255)",
         .prepare = [](Sandbox& s) { replace_data01(s, "not a program at all, 28+ bytes", 0755); },
         .want = bad_format},
        // The name as the program start was given it, on one line and without
        // its controls.
        {.name = "a name with a line end and an escape sequence: no DOS name, 64",
         .prepare = [](Sandbox&) {},
         .want = fatal("Bad file name", "da\\nta\\e[2J01.exe: Bad file name"),
         .program = test_support::program_start_probe,
         .arguments = {"da\nta\x1b[2J01.exe"}},
        // A script is a program the host runs: it is started like any other.
        {.name = "a script: started, its exit status is the run's",
         .prepare =
             [](Sandbox& s) {
                 replace_data01(s, "#!/bin/sh\necho \"script ran with $# arguments\"\nexit 5\n",
                                0755);
             },
         .want = {5, "script ran with 2 arguments\n"},
         .arguments = {"one", "two"}},
    });
}

// The programs lie in the current directory, so a directory that may not be
// searched refuses the listing first: the interpreter cannot create it and the
// launcher's look-up of it is refused (75). A program start there on its own
// (the probe) is refused in the same way.
TEST(FaultMatrix, ProgramInADirectoryThatIsNotSearchable) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto not_searchable = [](Sandbox& s) {
        s.give_work_to_unprivileged_user();
        s.mode("", 0600);
    };
    matrix::check_rows({
        {.name = "kaldover: the listing cannot be made, 75",
         .prepare = not_searchable,
         .want =
             fatal("Path/File access error", "temp: Permission denied", "File creation error\r\n"),
         .unprivileged = true},
        {.name = "program start of data01.exe: 75",
         .prepare = not_searchable,
         .want = fatal("Path/File access error", "data01.exe: Permission denied"),
         .unprivileged = true,
         .program = test_support::program_start_probe,
         .arguments = {"data01.exe"}},
    });
}

TEST(FaultMatrix, Comspec) {
    matrix::check_rows({
        {.name = "a missing file: the interpreter cannot be started, 5",
         .prepare = [](Sandbox&) {},
         .want = fatal("Illegal function call",
                       "COMSPEC {tools}/no-such-interpreter: No such file or directory"),
         .environment = {"COMSPEC={tools}/no-such-interpreter"}},
        {.name = "a DOS path that names nothing on C:: 5",
         .prepare = [](Sandbox&) {},
         .want = fatal("Illegal function call",
                       "COMSPEC C:\\NOSUCH\\COMMAND.COM: No such file or directory"),
         .environment = {"COMSPEC=C:\\NOSUCH\\COMMAND.COM"}},
        // Outside text on the line is escaped: it stays one line, and no
        // escape sequence of it reaches the terminal.
        {.name = "a name with a line end and an escape sequence: 5",
         .prepare = [](Sandbox&) {},
         .want = fatal("Illegal function call",
                       "COMSPEC {tools}/no\\nsuch\\e[2J: No such file or directory"),
         .environment = {"COMSPEC={tools}/no\nsuch\x1b[2J"}},
        // The system's \COMMAND.COM stands for the doscmd beside the launcher:
        // a kaldover copied alone names the doscmd it looked for.
        {.name = "no COMSPEC and no doscmd beside kaldover: 5",
         .prepare =
             [](Sandbox& s) {
                 std::filesystem::copy_file(test_support::kaldover_program, s.tool("kaldover"));
             },
         .want = fatal("Illegal function call", "{tools}/doscmd: No such file or directory"),
         .program = "/bin/sh",
         .arguments = {"-c", "exec \"$HOME/../tools/kaldover\""}},
        {.name = "a directory: cannot be started, 5",
         .prepare = [](Sandbox& s) { std::filesystem::create_directory(s.tool("interpreter")); },
         .want = fatal("Illegal function call", "COMSPEC {tools}/interpreter: Permission denied"),
         .environment = {"COMSPEC={tools}/interpreter"}},
        {.name = "a program that exits at once without a listing: 53",
         .prepare = [](Sandbox& s) { s.script("interpreter", "exit 0\n"); },
         .want = fatal("File not found", "temp: No such file or directory"),
         .environment = {"COMSPEC={tools}/interpreter"}},
        // How the interpreter ended says that its listing is none: DOS's code
        // for insufficient memory, or a signal part way through the listing,
        // which a launcher that read on would take for a whole one.
        {.name = "an interpreter that ends with DOS's code for insufficient memory (8): 7",
         .prepare = [](Sandbox& s) { s.script("interpreter", "exit 8\n"); },
         .want = fatal("Out of memory",
                       "COMSPEC {tools}/interpreter: Ran out of memory (exit status 8)"),
         .environment = {"COMSPEC={tools}/interpreter"}},
        {.name = "an interpreter killed part way through its listing: 5, the listing stays",
         .prepare =
             [](Sandbox& s) { s.script("interpreter", heading + " > temp\nkill -KILL $$\n"); },
         .want =
             fatal("Illegal function call", "COMSPEC {tools}/interpreter: Ended by signal SIGKILL"),
         .created = {"temp"},
         .environment = {"COMSPEC={tools}/interpreter"}},
        {.name = "a listing of four lines: 62, the listing stays as written",
         .prepare =
             [](Sandbox& s) {
                 s.script("interpreter", R"(printf 'one\r\ntwo\r\nthree\r\nfour\r\n' > temp)");
             },
         .want = fatal("Input past end of file", "temp: Input past end of file"),
         .created = {"temp"},
         .environment = {"COMSPEC={tools}/interpreter"},
         .also =
             [](const Sandbox& s) {
                 EXPECT_EQ(s.read("temp"), "one\r\ntwo\r\nthree\r\nfour\r\n");
             }},
        {.name = "a listing of one 100 MB line: 62 after reading it, the listing stays",
         .prepare =
             [](Sandbox& s) {
                 s.script("interpreter", "head -c 100000000 /dev/zero | tr '\\0' x > temp\n");
             },
         .want = fatal("Input past end of file", "temp: Input past end of file"),
         .created = {"temp"},
         .environment = {"COMSPEC={tools}/interpreter"}},
        {.name = "a 100 MB entry line before the state file's: read past, data02.exe",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", code_1004);
                 s.script("interpreter", "{ " + heading +
                                             "; head -c 100000000 /dev/zero | tr '\\0' x; "
                                             "printf '\\r\\n'; " +
                                             state_entry_and_summary + "; } > temp\n");
             },
         .want = started("data02.exe"),
         .environment = {"COMSPEC={tools}/interpreter"}},
        {.name = "a listing of 1,000,000 entry lines before the state file's: data02.exe",
         .prepare =
             [](Sandbox& s) {
                 s.write("KALDOVER.SWP", code_1004);
                 s.script("interpreter",
                          "{ " + heading +
                              R"(; awk 'BEGIN { for (i = 0; i < 1000000; i++) )"
                              R"(printf "F%07d DAT         0 01-01-80  12:00a\r\n", i }'; )" +
                              state_entry_and_summary + "; } > temp\n");
             },
         .want = started("data02.exe"),
         .environment = {"COMSPEC={tools}/interpreter"}},
    });
}

// A COMSPEC that is the launcher's own file, however it is named, would start
// a launcher that starts a launcher, without end. It is refused before anything
// is started: one report, error 5 as for any file that is no interpreter. The
// rows run as the unprivileged user under a process limit, which root would not
// be held to, so that a launcher that did start itself could not take the
// machine's processes: the chain would end at the limit, with a report at every
// level of it.
const std::string launcher_itself = "Is the launcher itself (it would start itself without end)";

Row launcher_as_interpreter(const std::string& name, const std::function<void(Sandbox&)>& link,
                            const std::vector<std::string>& environment,
                            const std::string& diagnostic) {
    return {.name = name,
            .prepare =
                [link](Sandbox& s) {
                    s.reachable_copy(test_support::kaldover_program);
                    link(s);
                },
            .want = fatal("Illegal function call", diagnostic + ": " + launcher_itself),
            .unprivileged = true,
            .environment = environment,
            .program = "/usr/bin/prlimit",
            .arguments = {"--nproc=64", "../tools/kaldover"}};
}

// /proc hidden, as in a container or a private mount namespace: a tmpfs over
// it in a namespace of the row's own, mounted by root, the launcher run as the
// user under the same kind of process limit. The launcher knows its own file by
// the path it was started by; the user's directory takes the listing.
Row without_proc(Row row) {
    row.name = "/proc not mounted: " + row.name;
    row.unprivileged = false;
    row.program = "/usr/bin/unshare";
    row.arguments = {"--mount", "/bin/sh", "-c",
                     "mount -t tmpfs none /proc && exec /usr/bin/setpriv --reuid=65534 "
                     "--regid=65534 --clear-groups /usr/bin/prlimit --nproc=40 ../tools/kaldover"};
    const auto prepare = row.prepare;
    row.prepare = [prepare](Sandbox& s) {
        prepare(s);
        s.give_work_to_unprivileged_user();
    };
    return row;
}

TEST(FaultMatrix, ComspecNamingTheLauncherItself) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto nothing = [](Sandbox&) {};
    matrix::check_rows({
        launcher_as_interpreter("its own path: refused, 5", nothing, {"COMSPEC={tools}/kaldover"},
                                "COMSPEC {tools}/kaldover"),
        launcher_as_interpreter(
            "a symbolic link to it: refused, 5",
            [](Sandbox& s) {
                std::filesystem::create_symlink(s.tool("kaldover"), s.tool("command.com"));
            },
            {"COMSPEC={tools}/command.com"}, "COMSPEC {tools}/command.com"),
        launcher_as_interpreter(
            "a hard link to it: refused, 5",
            [](Sandbox& s) {
                std::filesystem::create_hard_link(s.tool("kaldover"), s.tool("command.com"));
            },
            {"COMSPEC={tools}/command.com"}, "COMSPEC {tools}/command.com"),
        launcher_as_interpreter("/proc/self/exe: refused, 5", nothing, {"COMSPEC=/proc/self/exe"},
                                "COMSPEC /proc/self/exe"),
        launcher_as_interpreter(
            "no COMSPEC, and the doscmd beside it is a link to it: refused, 5",
            [](Sandbox& s) {
                std::filesystem::remove(s.tool("doscmd"));
                std::filesystem::create_symlink("kaldover", s.tool("doscmd"));
            },
            {}, "{tools}/doscmd"),
    });
}

// A script that runs the launcher, as COMSPEC, is no launcher's file: the
// launcher it runs finds the marker that a command run puts in its
// interpreter's environment and runs no interpreter of its own (5), so the
// chain stops at its second level; the first then misses the listing (53).
const Outcome second_level_stops{
    1, matrix::report("Illegal function call") + matrix::report("File not found"), false,
    "kaldover: COMSPEC {tools}/wrapper: Leads back to a launcher (it would start itself without "
    "end)\nkaldover: temp: No such file or directory\n"};

void wrapper_of_the_launcher(Sandbox& s) {
    s.reachable_copy(test_support::kaldover_program);
    s.script("wrapper", "exec '" + s.tool("kaldover") + "' \"$@\"\n");
}

TEST(FaultMatrix, ComspecLeadingBackToALauncher) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    matrix::check_rows({
        {.name = "a script that runs the launcher: the second launcher runs nothing",
         .prepare = wrapper_of_the_launcher,
         .want = second_level_stops,
         .unprivileged = true,
         .environment = {"COMSPEC={tools}/wrapper"},
         .program = "/usr/bin/prlimit",
         .arguments = {"--nproc=64", "../tools/kaldover"}},
    });
}

TEST(FaultMatrix, ComspecNamingTheLauncherItselfWithoutProc) {
    if (const std::string why = matrix::why_no_unprivileged_user(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (const std::string why = matrix::why_no_private_mount(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    if (SANITIZED) {
        GTEST_SKIP() << "the sanitizers' run-time reads /proc itself and warns without it";
    }
    const auto nothing = [](Sandbox&) {};
    matrix::check_rows({
        without_proc(launcher_as_interpreter("its own path: refused, one report, 5", nothing,
                                             {"COMSPEC={tools}/kaldover"},
                                             "COMSPEC {tools}/kaldover")),
        without_proc(launcher_as_interpreter(
            "a hard link to it: refused, 5",
            [](Sandbox& s) {
                std::filesystem::create_hard_link(s.tool("kaldover"), s.tool("command.com"));
            },
            {"COMSPEC={tools}/command.com"}, "COMSPEC {tools}/command.com")),
        without_proc({.name = "a script that runs the launcher: the second launcher runs nothing",
                      .prepare = wrapper_of_the_launcher,
                      .want = second_level_stops,
                      .environment = {"COMSPEC={tools}/wrapper"}}),
        without_proc({.name = "no COMSPEC: the doscmd beside the launcher lists; data02.exe",
                      .prepare =
                          [](Sandbox& s) {
                              s.reachable_copy(test_support::kaldover_program);
                              s.write("KALDOVER.SWP", code_1004);
                          },
                      .want = started("data02.exe")}),
    });
}

}  // namespace
