// The program path of a file name: drive, current directory, ".", "..", the
// characters and lengths that make it a bad file name, ".EXE" added.
#include <gtest/gtest.h>

#include "launcher/program_path.hpp"

namespace {

using common::ErrorNumber;

struct Want {
    std::string path;                       // when resolved
    ErrorNumber error = ErrorNumber::none;  // when not
};

Want resolve(std::string_view name, const std::optional<common::Text>& directory = "WORK\\SUB") {
    const auto current = [directory](char drive) {
        return drive == 'C' ? directory : std::optional<common::Text>();
    };
    const auto resolved = launcher::resolve_program_path(name, 'C', current);
    return resolved.ok() ? Want{resolved.value()} : Want{"", resolved.error()};
}

TEST(ProgramPath, ResolvesAsDosDoes) {
    struct Case {
        std::string name;
        std::string want;
    };
    const Case cases[] = {
        {"data01.exe", "C:\\WORK\\SUB\\DATA01.EXE"},
        {"data01", "C:\\WORK\\SUB\\DATA01.EXE"},
        {"Data01.Com", "C:\\WORK\\SUB\\DATA01.COM"},
        {"data01.", "C:\\WORK\\SUB\\DATA01."},
        {"\\data01.exe", "C:\\DATA01.EXE"},
        {"/bin/data01", "C:\\BIN\\DATA01.EXE"},
        {"c:data01", "C:\\WORK\\SUB\\DATA01.EXE"},
        {"c:\\data01", "C:\\DATA01.EXE"},
        {"d:\\x.exe", "D:\\X.EXE"},
        {".\\data01.exe", "C:\\WORK\\SUB\\DATA01.EXE"},
        {"..\\data01.exe", "C:\\WORK\\DATA01.EXE"},
        {"../../data01", "C:\\DATA01.EXE"},
        {"x\\..\\data01", "C:\\WORK\\SUB\\DATA01.EXE"},
        {"verylongname.exex", "C:\\WORK\\SUB\\VERYLONG.EXE"},
        {"sub.dir\\x", "C:\\WORK\\SUB\\SUB.DIR\\X.EXE"},
    };
    for (const Case& c : cases) {
        const Want got = resolve(c.name);
        EXPECT_EQ(got.error, ErrorNumber::none) << c.name;
        EXPECT_EQ(got.path, c.want) << c.name;
    }
    EXPECT_EQ(resolve("data01.exe", "").path, "C:\\DATA01.EXE") << "at the root";
}

TEST(ProgramPath, BadFileNames) {
    const std::string names[] = {
        "*.exe",  "data0?.exe", "da*", "a\"b",          "a+b",
        "a,b",    "ab:c",       "a;b", "a<b",           "a=b",
        "a>b",    "a[b",        "a]b", "a|b",           std::string("a\x01") + "b",
        "a.b.c",  "x.y.z\\a",   "...", "..\\..\\..\\x", "data01\\",
        "a\\\\b", "c:",
    };
    for (const std::string& name : names) {
        EXPECT_EQ(resolve(name).error, ErrorNumber::bad_file_name) << name;
    }
}

// "." in C:\WORK must not turn into C:\WORK.EXE, a file in the parent; a
// component of only an extension names nothing.
TEST(ProgramPath, ADirectoryOrAnEmptyBaseNamesNoProgram) {
    const std::string names[] = {".",     "..",   "c:.",          "x\\.",
                                 "x\\..", ".exe", ".exe\\data01", "x\\.e"};
    for (const std::string& name : names) {
        EXPECT_EQ(resolve(name).error, ErrorNumber::bad_file_name) << name;
    }
}

TEST(ProgramPath, At128CharactersWithTheExtensionAddedAndNoFurther) {
    // "C:" and 15 times "\ABCDEFG" are 122 characters; "\A.EXE" makes 128.
    std::string directory;
    for (int i = 0; i < 15; ++i) {
        directory += (i == 0 ? "" : "\\") + std::string("ABCDEFG");
    }
    EXPECT_EQ(resolve("A.EXE", directory).path.size(), 128U);
    EXPECT_EQ(resolve("AB.EXE", directory).error, ErrorNumber::bad_file_name);
    EXPECT_EQ(resolve("A", directory).path.size(), 128U) << ".EXE counts";
    EXPECT_EQ(resolve("AB", directory).error, ErrorNumber::bad_file_name);
}

TEST(ProgramPath, CurrentDirectoryThatCannotBeReadIsDeviceUnavailable) {
    EXPECT_EQ(resolve("data01.exe", std::nullopt).error, ErrorNumber::device_unavailable);
    EXPECT_EQ(resolve("d:data01.exe").error, ErrorNumber::device_unavailable);
    EXPECT_EQ(resolve("\\data01.exe", std::nullopt).path, "C:\\DATA01.EXE")
        << "a name from the root needs no current directory";
}

}  // namespace
