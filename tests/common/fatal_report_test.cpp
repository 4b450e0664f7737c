#include "common/fatal_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/messages.hpp"

namespace {

using common::ErrorNumber;

TEST(FatalReport, EveryRowOfTheMessageTableByteForByte) {
    struct Case {
        int number;
        const char* message;
    };
    const Case table[] = {
        {5, "Illegal function call"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {11, "Division by zero"},
        {24, "Device timeout"},
        {25, "Device fault"},
        {27, "Out of paper"},
        {53, "File not found"},
        {57, "Device I/O error"},
        {62, "Input past end of file"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {75, "Path/File access error"},
        {255, "Unprintable error"},
        // Numbers without a row of their own.
        {1, "Unprintable error"},
        {52, "Unprintable error"},
        {254, "Unprintable error"},
    };
    const common::FailureLocation location{0x1A2B, 0x00C0};
    for (const Case& c : table) {
        const auto number = static_cast<ErrorNumber>(c.number);
        EXPECT_EQ(common::fatal_report_text(number, common::kaldover_module_name, location),
                  std::string("\r\n") + c.message + " in module KALDOVER at address 1A2B:00C0\r\n")
            << "error " << c.number;
    }
}

TEST(FatalReport, ModuleNameWholeAndLocationAsTwoFourDigitUpperCaseHexValues) {
    struct Case {
        ErrorNumber number;
        std::string_view module_name;
        common::FailureLocation location;
        std::string_view want;
    };
    const Case cases[] = {
        // The stars module name keeps its blanks.
        {ErrorNumber::illegal_function_call,
         common::stars_module_name,
         {0xBEEF, 0x0007},
         "\r\nIllegal function call in module STARS    at address BEEF:0007\r\n"},
        {ErrorNumber::file_not_found,
         "KALDOVER",
         {0, 0},
         "\r\nFile not found in module KALDOVER at address 0000:0000\r\n"},
        {ErrorNumber::file_not_found,
         "KALDOVER",
         {0xFFFF, 0xABCD},
         "\r\nFile not found in module KALDOVER at address FFFF:ABCD\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::fatal_report_text(c.number, c.module_name, c.location), c.want);
    }
}

common::FailureLocation location_seen_by(
    common::FailureLocation at = common::FailureLocation::here()) {
    return at;
}

common::CallSite call_seen_by(common::CallSite at = common::CallSite::here()) {
    return at;
}

TEST(FailureLocation, NamesTheFileAndLineOfTheCall) {
    const auto first = common::FailureLocation::here();
    const auto second = common::FailureLocation::here();
    EXPECT_EQ(first.segment, second.segment);
    EXPECT_EQ(second.offset, first.offset + 1);
    // Through an operation's default argument, still the line of the program's call.
    const auto through_operation = location_seen_by();
    EXPECT_EQ(through_operation.offset, first.offset + 5);
    // A call site taken the same way gives the same location once it is needed.
    const auto call_site = call_seen_by().location();
    EXPECT_EQ(call_site.segment, first.segment);
    EXPECT_EQ(call_site.offset, first.offset + 8);
    // Folders do not change the file's code; the file's own name does.
    EXPECT_EQ(common::source_file_code("/a/b/flow.cpp"), common::source_file_code("flow.cpp"));
    EXPECT_NE(common::source_file_code("flow.cpp"), common::source_file_code("scan.cpp"));
}

// The line on standard error: the program as a Linux user calls it, what
// failed and why, in whichever parts the failure knows.
TEST(DiagnosticLine, NamesTheProgramTheObjectAndTheReason) {
    struct Case {
        std::string_view module_name;
        common::Error error;
        std::string_view want;
    };
    const Case cases[] = {
        {common::kaldover_module_name,
         {ErrorNumber::file_not_found, "data02.exe", "No such file or directory"},
         "kaldover: data02.exe: No such file or directory\n"},
        {common::stars_module_name,
         {ErrorNumber::illegal_function_call, "", "no graphical display"},
         "stars: no graphical display\n"},
        // Without the host's reason the message of the number stands in for it.
        {common::kaldover_module_name,
         {ErrorNumber::input_past_end_of_file, "temp", ""},
         "kaldover: temp: Input past end of file\n"},
        {common::kaldover_module_name, ErrorNumber::division_by_zero,
         "kaldover: Division by zero\n"},
        // Outside text in either part stays on the one line and never reaches
        // the terminal as a control.
        {common::kaldover_module_name,
         {ErrorNumber::illegal_function_call, "COMSPEC /x\n\x1b[2J", "No such file or directory"},
         "kaldover: COMSPEC /x\\n\\e[2J: No such file or directory\n"},
        {common::stars_module_name,
         {ErrorNumber::illegal_function_call, "",
          "STARS_DISPLAY=x\ny is neither window nor terminal"},
         "stars: STARS_DISPLAY=x\\ny is neither window nor terminal\n"},
        {common::kaldover_module_name,
         {ErrorNumber::illegal_function_call, "COMSPEC C:\\DOS\\COMMAND.COM", "Permission denied"},
         "kaldover: COMSPEC C:\\DOS\\COMMAND.COM: Permission denied\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::diagnostic_line(c.module_name, c.error), c.want) << c.want;
    }
}

TEST(StartUpMessage, IsTheMessageBetweenLineBreaks) {
    EXPECT_EQ(common::start_up_message_text("Out of memory"), "\r\nOut of memory\r\n");
}

}  // namespace
