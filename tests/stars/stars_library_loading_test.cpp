// libpng and zlib in the real `stars`: opened when first needed, not linked,
// so that the window does not map them at start (docs/benchmarks.md). The
// screenshot opens libpng, and zlib under it; where libpng cannot be opened,
// the screenshot is one line that names it, and the run goes on. Kitty
// images cannot go without zlib: the report names it.
#include <dlfcn.h>
#include <link.h>
#include <sys/ioctl.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "platform/terminal/escape_sequences.hpp"
#include "temp_directory.hpp"
#include "xvfb_server.hpp"

namespace {

using namespace std::chrono_literals;

const std::string stars_program = STARS_PROGRAM;

struct Mapped {
    bool libpng = false;
    bool zlib = false;
};

Mapped mapped_by(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps{std::istreambuf_iterator<char>(file), {}};
    EXPECT_FALSE(maps.empty()) << "no maps of process " << pid;
    return {maps.find("/libpng16.so") != std::string::npos,
            maps.find("/libz.so.1") != std::string::npos};
}

// Whether the test may give a run a mount namespace of its own, which is
// refused outside a privileged container.
bool mount_namespaces_allowed() {
    return stars_test::shell_output("/usr/bin/unshare --mount true",
                                    stars_test::environment_without_display(), 10s)
        .has_value();
}

// The runner that starts a program with an empty file over `file` (so that
// the loader finds it too short), in a mount namespace of the program's own.
std::vector<std::string> with_empty(const std::string& file) {
    return {"/usr/bin/unshare",
            "--mount",
            "/bin/sh",
            "-c",
            R"(mount --bind /dev/null "$0" && exec "$@")",
            file};
}

// The file the loader opens for `soname`, as it finds it.
std::string library_file(const char* soname) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return {};
    }
    return std::filesystem::canonical(map->l_name).string();
}

class StarsLibraries : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (!stars_test::on_path(tool)) {
                GTEST_SKIP() << "the window tests need " << tool
                             << ", which is not installed (scripts/setup-debian installs it)";
            }
        }
        std::string why_not;
        server = stars_test::XvfbServer::start(why_not);
        ASSERT_NE(server, nullptr) << why_not;
    }

    // `stars` in `directory` on a pseudo-terminal, its keys the window's, run
    // by `runner` (a command and its arguments) when one is given.
    std::unique_ptr<test_support::PtySession> start_stars(
        const std::string& directory, const std::vector<std::string>& runner = {}) {
        std::vector<std::string> argv{
            "/usr/bin/env",    "-C", directory,         "-u",
            "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + server->display()};
        argv.insert(argv.end(), runner.begin(), runner.end());
        argv.push_back(stars_program);
        return std::make_unique<test_support::PtySession>(argv);
    }

    bool run(const std::string& command) {
        return stars_test::shell_output(command, server->environment(), 10s).has_value();
    }

    // Whether `path` appears within a few seconds.
    static bool appears(const std::string& path) {
        for (int tries = 0; tries < 50; ++tries) {
            if (std::filesystem::exists(path)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::unique_ptr<stars_test::XvfbServer> server;
};

TEST_F(StarsLibraries, LibpngAndZlibAreOpenedByTheFirstScreenshotNotAtTheStart) {
    const test_support::TempDirectory directory("stars-libraries");
    auto stars = start_stars(directory.path());
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();
    std::this_thread::sleep_for(1s);  // the first frames and the icon drawn
    const Mapped at_start = mapped_by(stars->pid());
    EXPECT_FALSE(at_start.libpng) << "libpng mapped before any screenshot";
    EXPECT_FALSE(at_start.zlib) << "zlib mapped before any screenshot";

    ASSERT_TRUE(run("xdotool key --window " + *window + " Print"));
    ASSERT_TRUE(appears(directory / "stars-0001.png")) << stars->output();
    const Mapped after = mapped_by(stars->pid());
    EXPECT_TRUE(after.libpng && after.zlib) << "the screenshot was written without them?";
    (void)run("xdotool type --window " + *window + " q");
    EXPECT_EQ(stars->wait_exit(10s), 0);
    EXPECT_EQ(stars->output(), "");
}

TEST_F(StarsLibraries, WithoutLibpngAScreenshotIsOneLineThatNamesItAndTheRunGoesOn) {
    if (!mount_namespaces_allowed()) {
        GTEST_SKIP() << "no mount namespace of its own for the run (unshare --mount refused)";
    }
    const std::string libpng = library_file("libpng16.so.16");
    ASSERT_FALSE(libpng.empty()) << "libpng16.so.16 not found";
    const test_support::TempDirectory directory("stars-libraries");
    auto stars = start_stars(directory.path(), with_empty(libpng));
    const std::optional<std::string> window = stars_test::find_window(*server, stars->pid(), 10s);
    ASSERT_TRUE(window.has_value()) << "no window; output: " << stars->output();

    ASSERT_TRUE(run("xdotool key --window " + *window + " Print"));
    const std::string start = "stars: the picture was not encoded: ";
    ASSERT_TRUE(stars->read_until("\r\n", 5s)) << stars->output();
    const std::string line = stars->output();
    EXPECT_TRUE(line.starts_with(start)) << line;
    EXPECT_NE(line.find("libpng16.so.16"), std::string::npos) << "the library unnamed: " << line;
    EXPECT_FALSE(stars->wait_exit(300ms).has_value()) << "the run ended";
    EXPECT_FALSE(std::filesystem::exists(directory / "stars-0001.png"));

    (void)run("xdotool type --window " + *window + " q");
    EXPECT_EQ(stars->wait_exit(10s), 0);
    EXPECT_EQ(stars->output(), line) << "more than the one line";
}

// A kitty terminal without zlib: the run cannot draw, and the terminal is
// given back before the run-time's report, whose reason names zlib.
TEST(StarsWithoutZlib, AKittyTerminalIsGivenBackBeforeAReportThatNamesIt) {
    if (!mount_namespaces_allowed()) {
        GTEST_SKIP() << "no mount namespace of its own for the run (unshare --mount refused)";
    }
    const std::string zlib = library_file("libz.so.1");
    ASSERT_FALSE(zlib.empty()) << "libz.so.1 not found";
    std::vector<std::string> argv{
        "/usr/bin/env", "-u",   "DISPLAY", "-u",  "WAYLAND_DISPLAY",    "-u", "SDL_VIDEODRIVER",
        "-u",           "TMUX", "-u",      "STY", "TERM=xterm-256color"};
    const std::vector<std::string> runner = with_empty(zlib);
    argv.insert(argv.end(), runner.begin(), runner.end());
    argv.push_back(stars_program);
    test_support::PtySession stars(argv, {.size = winsize{48, 120, 1200, 960}});
    ASSERT_TRUE(stars.read_until(std::string(platform::sequence::device_attributes_query), 10s))
        << "no queries: " << stars.output();
    stars.write("\x1B_Gi=31;OK\x1B\\\x1B[?62;22c");  // kitty images, and a VT220
    ASSERT_TRUE(stars.read_until("Hit any key to return to system", 10s)) << stars.output();
    const std::string& out = stars.output();
    const std::size_t report = out.find("Unprintable error in module STARS");
    ASSERT_NE(report, std::string::npos) << out;
    EXPECT_LT(out.rfind("\x1B[?1049l", report), report) << "the report went onto the picture";
    const std::size_t reason = out.find("stars: kitty images need zlib: ", report);
    ASSERT_NE(reason, std::string::npos) << out;
    EXPECT_NE(out.find("libz.so.1", reason), std::string::npos) << "zlib unnamed: " << out;
    std::this_thread::sleep_for(400ms);  // past the key wait's pause
    stars.write("k");
    EXPECT_EQ(stars.wait_exit(10s), 1);
}

}  // namespace
