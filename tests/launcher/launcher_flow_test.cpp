// The launcher's flow over in-memory files: the listing step (the listing made,
// read past its heading and scanned, then closed and deleted), the saved-state
// step, and the paths on which the listing is deleted.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "common/failure_location.hpp"
#include "launcher_fixture.hpp"

namespace {

using common::ErrorNumber;
using test_support::LauncherFixture;
using test_support::report_of;

const std::string heading =
    "\r\n Volume in drive C has no label\r\n Volume Serial Number is 1234-ABCD\r\n"
    " Directory of C:\\WORK\r\n\r\n";
const std::string data01 = "C:\\WORK\\DATA01.EXE";
const std::string data02 = "C:\\WORK\\DATA02.EXE";
const std::string summary = "        4 file(s)       1234 bytes\r\n";
const std::string state_file_listing = heading + "KALDOVER SWP\r\n" + summary;

TEST(ListingStep, FindsTheStateFileOnlyWhereTheListingLayoutSaysSo) {
    struct Case {
        const char* name;
        std::string listing;
        std::string want;  // the program started; the state file holds code 1004 (data02)
    };
    const Case cases[] = {
        {"not listed", heading + "DATA01   EXE        28\r\nTEMP              0\r\n" + summary,
         data01},
        {"upper case", heading + "DATA01   EXE        28\r\nKALDOVER SWP       2\r\n" + summary,
         data02},
        {"lower case", heading + "kaldover swp       2\r\n" + summary, data02},
        {"any column 9", heading + "KALDOVERxSWP\r\n" + summary, data02},
        {"another extension", heading + "KALDOVER EXE      28\r\n" + summary, data01},
        {"short name", heading + "KALDOVE  SWP       2\r\n" + summary, data01},
        {"short extension", heading + "KALDOVER SW        2\r\nKALDOVER S\r\n" + summary, data01},
        {"only 11 columns", heading + "KALDOVER SW\r\n" + summary, data01},
        {"the listing itself", heading + "TEMP              0\r\n" + summary, data01},
        {"empty line goes on", heading + "\r\nKALDOVER SWP\r\n" + summary, data02},
        {"blank line ends it", heading + " 1 file(s)\r\nKALDOVER SWP\r\n", data01},
        {"Ctrl-Z without summary", heading + "DATA01   EXE\r\n\x1AKALDOVER SWP\r\n", data01},
        {"physical end without summary", heading + "DATA01   EXE", data01},
        {"last line without CR", heading + "KALDOVER SWP", data02},
        {"exactly five lines", heading, data01},
        {"five lines, Ctrl-Z", heading + "\x1A", data01},
        {"lone LF stays in the line", heading + "KAL\nDOVER SWP\r\n" + summary, data01},
        {"NUL dropped", heading + std::string("KALDO\0VER SWP\r\n", 15) + summary, data02},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.system.listing = c.listing;
        f.files.files["KALDOVER.SWP"] = std::string("\xEC\x03", 2);
        const auto run = f.run_launcher();
        EXPECT_EQ(run.program, c.want) << c.name << "\n" << run.output;
        EXPECT_FALSE(f.files.files.contains("TEMP")) << c.name << ": listing left behind";
        EXPECT_LT(f.position_of("close TEMP"), f.position_of("delete TEMP")) << c.name;
        EXPECT_EQ(f.open_files.listing, nullptr) << c.name;
    }
}

TEST(ListingStep, FewerThanFiveLinesIsInputPastEndAndKeepsTheListing) {
    LauncherFixture f;
    f.system.listing = "\r\n Volume\r\n Serial\r\n Directory\r\n";
    const auto run = f.run_launcher();
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output.rfind(report_of(ErrorNumber::input_past_end_of_file), 0), 0U)
        << run.output;
    EXPECT_TRUE(f.files.files.contains("TEMP"));
    EXPECT_TRUE(f.journal_has("close TEMP")) << "the end of the run closes the listing";
}

TEST(ListingStep, MissingListingIsFileNotFound) {
    LauncherFixture f;
    const auto run = f.run_launcher();  // the interpreter wrote nothing
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output.rfind(report_of(ErrorNumber::file_not_found), 0), 0U) << run.output;
}

TEST(ListingStep, ADeleteThatFailsIsReportedAtTheLaunchersOwnCall) {
    for (const ErrorNumber failure :
         {ErrorNumber::path_file_access_error, ErrorNumber::file_not_found}) {
        LauncherFixture f;
        f.system.listing = heading + summary;
        f.files.delete_failure = failure;
        const auto run = f.run_launcher();
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output.rfind(report_of(failure), 0), 0U) << run.output;
        EXPECT_FALSE(f.journal_has("examine " + data01)) << "nothing started after a failure";
        // The location names the flow's own call, not a line inside the file layer.
        const std::string location = run.output.substr(report_of(failure).size(), 4);
        std::ostringstream code;
        code << std::uppercase << std::hex << std::setw(4) << std::setfill('0')
             << common::source_file_code("launcher_flow.cpp");
        EXPECT_EQ(location, code.str());
    }
}

TEST(SavedState, TheResumeCodeOfRecordOneChoosesTheProgram) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"236 3 is 1004", std::string("\xEC\x03", 2), data02},
        {"112 23 is 6000", std::string("\x70\x17", 2), data01},
        {"208 7 is 2000", std::string("\xD0\x07", 2), data02},
        {"one byte 12", std::string("\x0C", 1), data02},
        {"empty is 0", "", data01},
        {"later bytes never count", std::string("\x0C\x00", 2) + std::string(300, '\x01'), data02},
        {"negative", std::string("\x0C\x80", 2), data01},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.system.listing = state_file_listing;
        f.files.files["KALDOVER.SWP"] = c.bytes;
        const auto run = f.run_launcher();
        EXPECT_EQ(run.program, c.want) << c.name;
        EXPECT_EQ(f.files.files["KALDOVER.SWP"], c.bytes) << c.name;
        EXPECT_TRUE(f.journal_has("open KALDOVER.SWP records of 128")) << c.name;
        // The listing is gone before the state file is opened, and that is closed
        // before the program is examined.
        EXPECT_LT(f.position_of("delete TEMP"), f.position_of("open KALDOVER.SWP records of 128"));
        EXPECT_LT(f.position_of("close KALDOVER.SWP"), f.position_of("examine " + c.want));
    }
}

TEST(SavedState, AStateFileGoneSinceTheListingIsCreatedEmptyAndStartsTheFirstProgram) {
    LauncherFixture f;
    f.system.listing = state_file_listing;
    const auto run = f.run_launcher();
    EXPECT_EQ(run.program, data01);
    EXPECT_EQ(f.files.files["KALDOVER.SWP"], "");
}

TEST(SavedState, AnOpenThatFailsIsAFatalError) {
    LauncherFixture f;
    f.system.listing = state_file_listing;
    f.files.random_access_failure = ErrorNumber::permission_denied;
    const auto run = f.run_launcher();
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output.rfind(report_of(ErrorNumber::permission_denied), 0), 0U);
}

}  // namespace
