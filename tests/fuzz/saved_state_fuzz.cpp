// The saved-state step over any file contents: the resume code read from the
// real file is its first two bytes, low byte first, missing bytes zero; the file
// is left as it was; and the launcher starts data02.exe for exactly the 20
// codes of the choice table that name it.
//
// Input: the contents of the state file. Its length picks the letter case of
// the host name, or no file at all (which is then created empty).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "fuzz_check.hpp"
#include "launcher/choice_table.hpp"
#include "launcher_fixture.hpp"
#include "platform/dos/posix_dos_files.hpp"

namespace {

using fuzz::require;

constexpr std::array<std::optional<std::string_view>, 4> host_names{"kaldover.swp", "KALDOVER.SWP",
                                                                    "KalDover.sWp", std::nullopt};

// The codes that start data02.exe, as a set rather than as the table's tests.
bool names_second_program(common::Integer code) {
    constexpr std::array<int, 20> codes{12, 13, 14, 15, 16, 27, 28, 29,   30,   32,
                                        34, 35, 36, 40, 42, 44, 46, 1003, 1004, 2000};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

common::Integer model_code(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) : 0U;
    };
    const unsigned word = byte(at) | (byte(at + 1) << 8U);
    return static_cast<common::Integer>(word >= 0x8000U ? static_cast<int>(word) - 0x10000
                                                        : static_cast<int>(word));
}

std::string contents_of(const std::string& host_name) {
    std::ifstream in(host_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the codes of records 1 and 2 through the real file layer.
void check_real_file(const std::string& bytes, std::optional<std::string_view> host_name) {
    fuzz::scratch();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::filesystem::remove(entry.path());
    }
    if (host_name) {
        std::ofstream out(std::string(*host_name), std::ios::binary | std::ios::trunc);
        out << bytes;
        require(static_cast<bool>(out), "the state file can be written");
    }
    const std::string expected = host_name ? bytes : std::string();
    {
        platform::dos::PosixDosFiles files;
        auto opened = files.open_for_random_access(launcher::state_file_name,
                                                   launcher::state_file_record_bytes);
        require(opened.ok(), "the state file opens");
        const auto first = opened.value()->read_integer(1);
        require(first.ok() && first.value() == model_code(expected, 0),
                "the resume code is bytes 0 and 1, low first, missing bytes zero");
        const auto second = opened.value()->read_integer(2);
        require(second.ok() && second.value() == model_code(expected, 128),
                "record 2 starts at byte 128");
    }
    const std::string kept = host_name ? std::string(*host_name) : std::string("kaldover.swp");
    require(contents_of(kept) == expected,
            "the state file is left as it was (a missing one empty)");
    require(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()) == 1,
            "no other file is made");
}

void check_choice(const std::string& bytes) {
    const common::Integer code = model_code(bytes, 0);
    const bool second = names_second_program(code);
    require(launcher::next_program(code) ==
                (second ? launcher::second_program : launcher::first_program),
            "the choice table names data02.exe for exactly its 20 codes");

    test_support::LauncherFixture fixture;
    fixture.files.files["KALDOVER.SWP"] = bytes;
    const test_support::LauncherRun run = fixture.run(
        [&fixture] { launcher::saved_state_step(fixture.launcher_files, fixture.hand_over); });
    require(run.program == (second ? "C:\\WORK\\DATA02.EXE" : "C:\\WORK\\DATA01.EXE"),
            "the saved-state step starts the program of the code");
    require(fixture.files.files["KALDOVER.SWP"] == bytes, "the step writes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check_real_file(bytes, host_names[size % host_names.size()]);
    check_choice(bytes);
    return 0;
}
