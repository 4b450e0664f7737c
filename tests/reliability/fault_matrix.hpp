// What the rows of the fault matrix share: a sandbox whose working directory
// holds the stand-in programs, a snapshot of everything in it, runs of the real
// launcher (also as an unprivileged user), and the outcomes a row expects.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "end_to_end.hpp"
#include "temp_directory.hpp"

namespace matrix {

using test_support::OutputTo;
using test_support::RunResult;

constexpr int unprivileged_id = 65534;

// A saved-state file whose resume code is 1004 (data02.exe), with bytes after
// the code that must not matter.
inline const std::string code_1004 = std::string("\xEC\x03", 2) + "rest of the saved state";
constexpr int started_program_status = 23;  // the stand-ins' exit status

// Why a row that needs an unprivileged user cannot run here; empty when it can.
inline std::string why_no_unprivileged_user() {
    if (::geteuid() != 0) {
        return "not root: the permission rows need root to prepare a directory for user 65534 "
               "(CI runs as root, so they run there)";
    }
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        return "/usr/bin/setpriv is missing (util-linux, installed by scripts/setup-debian)";
    }
    return {};
}

// Why a row that mounts a file system of its own (a tmpfs over /proc, or for
// odd time stamps) in a private mount namespace cannot run here; empty when it
// can. The mount goes with the namespace when the row's run ends.
inline std::string why_no_private_mount() {
    if (::geteuid() != 0) {
        return "not root: the rows that mount a tmpfs in a mount namespace of their own need "
               "root (CI runs as root, so they run there)";
    }
    if (::access("/usr/bin/unshare", X_OK) != 0) {
        return "/usr/bin/unshare is missing (util-linux, installed by scripts/setup-debian)";
    }
    const RunResult trial =
        test_support::run_program({.argv = {"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                                            "mount -t tmpfs none /proc && test ! -e /proc/self"}});
    if (trial.exit_status != 0) {
        return "no tmpfs can be mounted in a private mount namespace here";
    }
    return {};
}

// What lies at one path, as far as a program could have changed it. Regular
// files are compared by their bytes (for a file over 4 MiB by its first and
// last 64 KiB, its size, its allocated blocks and its change times, which any
// write moves); directories by type, mode and owner, their entries being
// entries of the snapshot themselves.
struct EntryState {
    mode_t mode = 0;
    uid_t owner = 0;
    off_t size = 0;
    blkcnt_t blocks = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::string bytes;  // contents, or the target of a link
    bool operator==(const EntryState&) const = default;
};

inline std::string read_range(const std::string& path, off_t from, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(from);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline EntryState state_of(const std::string& path) {
    struct stat status {};
    EntryState state;
    if (::lstat(path.c_str(), &status) != 0) {
        return state;
    }
    state.mode = status.st_mode;
    state.owner = status.st_uid;
    if (S_ISDIR(status.st_mode)) {
        return state;
    }
    state.size = status.st_size;
    state.blocks = status.st_blocks;
    state.modified_ns = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
    state.changed_ns = status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec;
    if (S_ISLNK(status.st_mode)) {
        state.bytes = std::filesystem::read_symlink(path).string();
    } else if (S_ISREG(status.st_mode)) {
        constexpr off_t whole_below = off_t{4} << 20;
        constexpr std::size_t edge = std::size_t{64} << 10;
        state.bytes = status.st_size <= whole_below
                          ? read_range(path, 0, static_cast<std::size_t>(status.st_size))
                          : read_range(path, 0, edge) +
                                read_range(path, status.st_size - static_cast<off_t>(edge), edge);
    }
    return state;
}

// Every path under `root` (relative to it), with its state; directories that
// cannot be read are entries without children.
inline std::map<std::string, EntryState> snapshot(const std::string& root) {
    std::map<std::string, EntryState> entries;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             root, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        entries[path.substr(root.size() + 1)] = state_of(path);
    }
    return entries;
}

// A root of its own for one row: `work` is the current directory the programs
// run in, with data01.exe and data02.exe; `tools` holds what the row brings
// (interpreter scripts, copies of the programs for the unprivileged user);
// `home` is HOME and TMPDIR; `records` takes the stand-ins' records. Everything
// but `work/` and `records/` must be the same after the run.
class Sandbox {
  public:
    Sandbox() {
        std::filesystem::permissions(root_.path(), std::filesystem::perms(0755));
        for (const char* dir : {"work", "tools", "home", "records"}) {
            std::filesystem::create_directory(root_ / dir);
            std::filesystem::permissions(root_ / dir, std::filesystem::perms(0755));
        }
        install(test_support::stand_in_program, "data01.exe");
        install(test_support::stand_in_program, "data02.exe");
    }

    [[nodiscard]] std::string work() const { return root_ / "work"; }
    [[nodiscard]] std::string at(const std::string& name) const { return work() + "/" + name; }
    [[nodiscard]] std::string tool(const std::string& name) const {
        return root_ / ("tools/" + name);
    }
    [[nodiscard]] std::string record_file() const { return root_ / "records/record.txt"; }
    [[nodiscard]] const std::string& root() const { return root_.path(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    [[nodiscard]] std::string read(const std::string& name) const {
        std::error_code error;
        const auto size = std::filesystem::file_size(at(name), error);
        return error ? std::string() : read_range(at(name), 0, size);
    }
    [[nodiscard]] bool has_listing() const {
        struct stat status {};
        return ::lstat(at("temp").c_str(), &status) == 0;
    }
    void install(const std::string& program, const std::string& name) const {
        std::filesystem::copy_file(program, at(name),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(at(name), std::filesystem::perms(0755));
    }
    void mode(const std::string& name, unsigned bits) const {
        std::filesystem::permissions(name.empty() ? work() : at(name),
                                     std::filesystem::perms(bits));
    }
    // An executable shell script among the tools; its path.
    std::string script(const std::string& name, const std::string& body) const {
        std::ofstream(tool(name), std::ios::trunc) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(tool(name), std::filesystem::perms(0755));
        return tool(name);
    }
    // The working directory and everything in it become the unprivileged user's.
    void give_work_to_unprivileged_user() const {
        (void)::lchown(work().c_str(), unprivileged_id, unprivileged_id);
        for (const auto& entry : std::filesystem::directory_iterator(work())) {
            (void)::lchown(entry.path().c_str(), unprivileged_id, unprivileged_id);
        }
    }
    // A copy of a program among the tools, which the unprivileged user can reach
    // (the build tree may lie under a directory it cannot enter); kaldover comes
    // with its doscmd.
    std::string reachable_copy(const std::string& program) const {
        const std::string name = std::filesystem::path(program).filename().string();
        if (!std::filesystem::exists(tool(name))) {
            std::filesystem::copy_file(program, tool(name));
            std::filesystem::permissions(tool(name), std::filesystem::perms(0755));
            if (program == test_support::kaldover_program) {
                reachable_copy(test_support::doscmd_program);
            }
        }
        return tool(name);
    }

    [[nodiscard]] std::vector<std::string> environment() const {
        return {"PATH=/usr/bin:/bin", "LANG=C",
                "STAND_IN_STATUS=" + std::to_string(started_program_status),
                "HOME=" + (root_ / "home"), "TMPDIR=" + (root_ / "home")};
    }

  private:
    test_support::TempDirectory root_{"kaldover-matrix"};
};

inline std::vector<std::string> as_unprivileged_user(std::vector<std::string> argv) {
    const std::string id = std::to_string(unprivileged_id);
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    return argv;
}

// The failure location differs from build to build; a report is compared
// with it masked. (A plain scan: std::regex draws a false warning from g++ 12
// with the sanitizers.)
inline std::string masked(std::string output) {
    const std::string marker = "at address ";
    const auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (std::size_t at = output.find(marker); at != std::string::npos;
         at = output.find(marker, at + 1)) {
        const std::size_t value = at + marker.size();
        if (value + 9 > output.size() || output[value + 4] != ':') {
            continue;
        }
        bool location = true;
        for (std::size_t i = 0; i < 9; ++i) {
            location = location && (i == 4 || is_hex(output[value + i]));
        }
        if (location) {
            output.replace(value, 9, "####:####");
        }
    }
    return output;
}

inline std::string report(const std::string& message, const std::string& module = "KALDOVER") {
    return "\r\n" + message + " in module " + module + " at address ####:####\r\n";
}

// What a row expects: the program started (its record begins standard output
// and its exit status is the run's), or exactly this standard output and exit
// status; and exactly this standard error, where the interpreter's messages and
// the line that names a failure go (and a sanitizer's report would).
struct Outcome {
    int exit_status = 1;
    std::string output;
    bool output_is_start = false;
    std::string errors = {};
};

inline Outcome started(const std::string& program) {
    return {started_program_status, "program=" + program + "\n", true};
}

// kaldover's fatal error report, byte for byte as it always was, alone on
// standard output; on standard error the line that names what failed and why
// (`diagnostic`, after "kaldover: "), after whatever the interpreter said.
inline Outcome fatal(const std::string& message, const std::string& diagnostic,
                     const std::string& interpreter_errors = "") {
    return {1, report(message), false, interpreter_errors + "kaldover: " + diagnostic + "\n"};
}

// Stands for the sandbox's tools directory (with its "/") in a row's environment
// and in the standard error it expects.
inline const std::string tools_placeholder = "{tools}/";

inline std::string with_tools(std::string text, const std::string& tools) {
    for (std::size_t at = text.find(tools_placeholder); at != std::string::npos;
         at = text.find(tools_placeholder, at + tools.size())) {
        text.replace(at, tools_placeholder.size(), tools);
    }
    return text;
}

inline void expect_outcome(const RunResult& result, const Outcome& want, const std::string& row,
                           const std::string& tools = "") {
    EXPECT_FALSE(result.timed_out) << row;
    EXPECT_EQ(result.exit_status, want.exit_status) << row << "\n"
                                                    << result.output << "\n"
                                                    << result.errors;
    if (want.output_is_start) {
        EXPECT_EQ(result.output.rfind(want.output, 0), 0U) << row << "\n" << result.output;
    } else {
        EXPECT_EQ(masked(result.output), want.output) << row;
    }
    EXPECT_EQ(result.errors, with_tools(want.errors, tools)) << row;
}

// One row of the launcher's matrix.
struct Row {
    std::string name;  // the input, and why the outcome is the right one
    std::function<void(Sandbox&)> prepare;
    Outcome want;
    std::set<std::string> created = {};    // new entries of the working directory
    std::set<std::string> rewritten = {};  // entries of it that may change
    bool unprivileged = false;
    std::vector<std::string> environment = {};      // added to the sandbox's
    std::function<void(const Sandbox&)> also = {};  // further checks after the run
    std::string program = test_support::kaldover_program;
    std::vector<std::string> arguments = {};
    OutputTo output = OutputTo::pipe;  // standard output and error of the run
};

// Every row ends well within this, on a slow machine too.
constexpr std::chrono::seconds row_time_bound{60};

// The processes whose working directory lies in `root`: programs of a row that
// outlived its run (zombies have none and are not counted).
inline std::vector<pid_t> processes_in(const std::string& root) {
    std::error_code error;
    const std::string real_root = std::filesystem::canonical(root, error).string();
    std::vector<pid_t> found;
    for (auto it = std::filesystem::directory_iterator("/proc", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code gone;
        const std::string cwd = std::filesystem::read_symlink(it->path() / "cwd", gone).string();
        if (!gone && (cwd == real_root || cwd.starts_with(real_root + "/"))) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

// Checks that no program of the row is left running in the sandbox (allowing a
// moment for one that is just ending), and ends any that is: they were started
// by this row, and the sandbox is about to go.
inline void expect_no_process_left(const Sandbox& sandbox, const std::string& row) {
    std::vector<pid_t> left = processes_in(sandbox.root());
    for (int look = 0; look < 20 && !left.empty(); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = processes_in(sandbox.root());
    }
    EXPECT_TRUE(left.empty()) << row << ": " << left.size()
                              << " process(es) left running in the sandbox";
    for (const pid_t pid : left) {
        (void)::kill(pid, SIGKILL);
    }
}

// Runs the row's kaldover in a fresh sandbox and checks its outcome and that
// nothing else changed: no program left running in it, every earlier entry of
// the sandbox byte for byte the same, the listing gone unless the row says it
// stays, nothing new elsewhere.
inline void check_row(const Row& row) {
    Sandbox sandbox;
    row.prepare(sandbox);
    std::vector<std::string> argv = {row.unprivileged ? sandbox.reachable_copy(row.program)
                                                      : row.program};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    if (row.unprivileged) {
        argv = as_unprivileged_user(argv);
    }
    std::vector<std::string> environment = sandbox.environment();
    for (const std::string& entry : row.environment) {
        environment.push_back(with_tools(entry, sandbox.tool("")));
    }
    const auto before = snapshot(sandbox.root());

    const auto start = std::chrono::steady_clock::now();
    const RunResult result = test_support::run_program({.argv = argv,
                                                        .environment = environment,
                                                        .working_directory = sandbox.work(),
                                                        .output = row.output,
                                                        .capture_errors = true,
                                                        .timeout = row_time_bound});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    expect_outcome(result, row.want, row.name, sandbox.tool(""));
    expect_no_process_left(sandbox, row.name);
    if (took > std::chrono::milliseconds(250)) {
        std::cout << "[ time     ] " << row.name << ": " << took.count() << " s\n";
    }

    const auto after = snapshot(sandbox.root());
    for (const auto& [path, state] : before) {
        const bool may_change =
            path.starts_with("records") ||
            (path.starts_with("work/") && row.rewritten.contains(path.substr(5)));
        if (!may_change) {
            const auto now = after.find(path);
            EXPECT_TRUE(now != after.end() && now->second == state)
                << row.name << ": " << path << " changed or gone";
        }
    }
    for (const auto& [path, state] : after) {
        if (!before.contains(path) && !path.starts_with("records")) {
            EXPECT_TRUE(path.starts_with("work/") && row.created.contains(path.substr(5)))
                << row.name << ": " << path << " was created";
        }
    }
    for (const std::string& name : row.created) {
        EXPECT_TRUE(after.contains("work/" + name)) << row.name << ": no " << name;
    }
    if (row.also) {
        row.also(sandbox);
    }
}

inline void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        check_row(row);
    }
}

// A listing in the interpreter's layout: five heading lines, the entries
// (name and extension in their columns), the summary line.
inline std::string listing_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text =
        "\r\n Volume in drive C has no label\r\n Volume Serial Number is 0000-0000\r\n"
        " Directory of C:\\WORK\r\n\r\n";
    for (const auto& [name, extension] : entries) {
        std::string line = name + std::string(9 - name.size(), ' ') + extension;
        text += line + std::string(13 - line.size(), ' ') + "      0 01-01-80  12:00a\r\n";
    }
    return text + "        " + std::to_string(entries.size()) + " file(s)          0 bytes\r\n";
}

}  // namespace matrix
