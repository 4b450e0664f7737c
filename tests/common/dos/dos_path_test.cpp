// DOS paths as programs write them: split into drive, root and components,
// told apart from host paths, and the device names that stand for a device
// whatever the extension.
#include "common/dos/dos_path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using common::dos::DosDevice;
using common::dos::DosPath;

TEST(DosPath, SplitsDriveRootAndComponents) {
    struct Case {
        std::string path;
        DosPath want;
        bool dos_form;  // written as a DOS path rather than a host one
    };
    const Case cases[] = {
        {"C:\\TMP\\DATA01.EXE", {'C', true, {"TMP", "DATA01.EXE"}}, true},
        {"\\COMMAND.COM", {'C', true, {"COMMAND.COM"}}, true},
        {"sub/x.txt", {'C', false, {"sub", "x.txt"}}, false},
        {"d:name", {'D', false, {"name"}}, true},
        {"c:", {'C', false, {}}, true},
        {"\\\\a\\\\b\\", {'C', true, {"a", "b"}}, true},  // empty components dropped
        {"..\\SUB\\.\\DATA01.EXE", {'C', false, {"..", "SUB", ".", "DATA01.EXE"}}, false},
        {"/bin/doscmd", {'C', true, {"bin", "doscmd"}}, false},  // "/" parts, but a host path
        {"1:x", {'C', false, {"1:x"}}, false},                   // no drive letter
        {"", {'C', false, {}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::dos::split_dos_path(c.path), c.want) << c.path;
        EXPECT_EQ(common::dos::is_dos_form(c.path), c.dos_form) << c.path;
    }
}

// A device name stands for its device with any extension, or with one colon
// right after it ("NUL:", "LPT1:"), as batch files write devices.
TEST(DosPath, DeviceNamesWhateverTheExtensionAndWithAColon) {
    struct Case {
        std::string name;
        std::optional<DosDevice> want;
    };
    const Case cases[] = {
        {"nul", DosDevice::null},      {"NUL.TXT", DosDevice::null},
        {"Nul.", DosDevice::null},     {"con", DosDevice::console},
        {"CON.X", DosDevice::console}, {"prn", DosDevice::port},
        {"aux.dat", DosDevice::port},  {"COM1", DosDevice::port},
        {"com4", DosDevice::port},     {"LPT1", DosDevice::port},
        {"lpt3.txt", DosDevice::port}, {"com5", std::nullopt},
        {"com0", std::nullopt},        {"lpt4", std::nullopt},
        {"nulx", std::nullopt},        {"nu", std::nullopt},
        {"a.nul", std::nullopt},       {"com", std::nullopt},
        {"NUL.TXT.X", std::nullopt},   {"conin$", std::nullopt},
        {"nul:", DosDevice::null},     {"NUL:", DosDevice::null},
        {"con:", DosDevice::console},  {"prn:", DosDevice::port},
        {"AUX:", DosDevice::port},     {"com1:", DosDevice::port},
        {"LPT3:", DosDevice::port},    {"nul::", std::nullopt},
        {"nul.txt:", std::nullopt},    {":nul", std::nullopt},
        {"nu:l", std::nullopt},        {"nulx:", std::nullopt},
        {"com5:", std::nullopt},       {"n:", std::nullopt},
        {":", std::nullopt},           {"clock$", DosDevice::clock},
        {"CLOCK$", DosDevice::clock},  {"clock$.d", DosDevice::clock},
        {"Clk$", std::nullopt},        {"Clock$:", DosDevice::clock},
        {"clock", std::nullopt},       {"clock$$", std::nullopt},
        {"clock:", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::dos::device_named(c.name), c.want) << c.name;
    }
}

}  // namespace
