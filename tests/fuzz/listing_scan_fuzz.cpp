// The listing as the launcher reads it: the line reader over any bytes, read in
// chunks of every size, and the launcher's whole run over a listing of those
// bytes. Both are held against a byte-at-a-time model of the DOS text rules and
// a plain statement of when the scan finds the saved-state file.
//
// Input: one byte for the chunk size, one for the columns kept, then the listing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/dos/line_reader.hpp"
#include "common/error_number.hpp"
#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "launcher_fixture.hpp"
#include "platform/dos/posix_dos_files.hpp"

namespace {

using common::ErrorNumber;
using fuzz::require;

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char ctrl_z = '\x1A';

// Every line of the bytes by the DOS text rules, whole, one byte at a time.
std::vector<std::string> model_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    const auto at_end = [&] { return at == bytes.size() || bytes[at] == ctrl_z; };
    while (!at_end()) {
        std::string line;
        bool previous_was_kept_line_feed = false;
        while (!at_end()) {
            const char c = bytes[at++];
            if (c == '\0') {
                previous_was_kept_line_feed = false;
            } else if (c == carriage_return && !previous_was_kept_line_feed) {
                if (at < bytes.size() && bytes[at] == line_feed) {
                    ++at;
                }
                break;
            } else {
                line += c;
                previous_was_kept_line_feed = c == line_feed;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The lines that a reader gives until its end test is true, each cut to
// `columns`, and what one more read answers.
void check_reader(common::dos::LineInput& reader, const std::vector<std::string>& want,
                  std::size_t columns) {
    for (const std::string& whole : want) {
        const auto at_end = reader.at_end();
        require(at_end.ok() && !at_end.value(), "the end test is false while lines are left");
        const auto line = reader.read_line(columns);
        require(line.ok(), "a line is read while lines are left");
        require(line.value().size() <= columns, "a line keeps no more than the columns asked");
        require(line.value() == whole.substr(0, columns), "a line is the model's line, cut");
    }
    const auto at_end = reader.at_end();
    require(at_end.ok() && at_end.value(), "the end test is true after the last line");
    for (int again = 0; again < 2; ++again) {
        const auto more = reader.read_line(columns);
        require(!more.ok() && more.error() == ErrorNumber::input_past_end_of_file,
                "reading past the end gives error 62, and keeps giving it");
    }
}

enum class Scan { found, not_found, past_end };

// When the launcher finds the saved-state file, put plainly: five heading lines,
// then the first line that begins with a blank ends the scan, and a line whose
// characters 1 to 8 and 10 to 12, upper-cased, read KALDOVER and SWP names it.
Scan model_scan(const std::vector<std::string>& lines) {
    if (lines.size() < 5) {
        return Scan::past_end;
    }
    for (std::size_t i = 5; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == ' ') {
            return Scan::not_found;
        }
        if (line.size() >= 12 && common::upper_case(line.substr(0, 8)) == "KALDOVER" &&
            common::upper_case(line.substr(9, 3)) == "SWP") {
            return Scan::found;
        }
    }
    return Scan::not_found;
}

void check_launcher(const std::string& listing, Scan want) {
    test_support::LauncherFixture fixture;
    fixture.system.listing = listing;
    const test_support::LauncherRun run = fixture.run_launcher();
    const bool state_file_opened = fixture.journal_has("open KALDOVER.SWP records of 128");
    switch (want) {
        case Scan::past_end:
            require(run.exit_status == 1 && run.program.empty(),
                    "a listing of fewer than five lines ends the launcher");
            require(run.output.starts_with(
                        test_support::report_of(ErrorNumber::input_past_end_of_file)),
                    "a listing of fewer than five lines is error 62");
            require(fixture.files.files.contains("TEMP"), "the listing stays after a fatal error");
            require(!state_file_opened, "no state file is read after a fatal error");
            return;
        case Scan::found:
        case Scan::not_found:
            // No state file in the fake: found or not, data01.exe follows; what
            // tells them apart is whether the state file was read.
            require(run.program == "C:\\WORK\\DATA01.EXE", "the scan ends in data01.exe here");
            require(state_file_opened == (want == Scan::found),
                    "the state file is read exactly when the listing names it");
            require(!fixture.files.files.contains("TEMP"), "the listing is deleted");
            if (state_file_opened) {
                require(fixture.position_of("close TEMP") <
                            fixture.position_of("open KALDOVER.SWP records of 128"),
                        "the listing is closed before the state file is opened");
            }
            return;
    }
}

// The same bytes as the listing file on disk, read as the launcher reads it.
void check_file_reader(const std::string& listing, const std::vector<std::string>& want,
                       std::size_t columns) {
    fuzz::scratch();
    {
        std::ofstream out("temp", std::ios::binary | std::ios::trunc);
        out << listing;
        require(static_cast<bool>(out), "the listing file can be written");
    }
    platform::dos::PosixDosFiles files;
    auto opened = files.open_for_line_input("temp.");
    require(opened.ok(), "the listing file opens by its DOS name");
    check_reader(*opened.value(), want, columns);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t chunk = std::size_t{1} + data[0] % 64;
    const std::size_t columns = data[1] % 20;
    const std::string listing(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::vector<std::string> lines = model_lines(listing);
    {
        common::dos::LineReader reader(std::make_unique<test_support::StringSource>(listing, chunk),
                                       chunk);
        check_reader(reader, lines, columns);
    }
    check_file_reader(listing, lines, columns);
    check_launcher(listing, model_scan(lines));
    return 0;
}
