#include "doscmd/dir_listing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>

#include "common/dos/name_fields.hpp"
#include "common/text.hpp"

namespace doscmd {

namespace {

constexpr std::size_t size_width = 10;
constexpr std::size_t count_width = 9;
constexpr std::size_t total_width = 11;

// `value` right-aligned in `width` columns (wider when it needs more).
void append_number(std::string& out, std::uint64_t value, std::size_t width, char fill = ' ') {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits.begin());
    if (length < width) {
        out.append(width - length, fill);
    }
    out.append(digits.data(), length);
}

// "06-01-24   9:05a": month, day and year in two digits each; the hour of a
// 12-hour clock right-aligned in two columns, then a or p.
void append_date_time(std::string& out, const LocalTime& stamped) {
    const LocalTime time = dos_stamp(stamped);
    append_number(out, static_cast<std::uint64_t>(time.month), 2, '0');
    out += '-';
    append_number(out, static_cast<std::uint64_t>(time.day), 2, '0');
    out += '-';
    append_number(out, static_cast<std::uint64_t>(time.year % 100), 2, '0');
    out += "  ";
    const int hour_12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    append_number(out, static_cast<std::uint64_t>(hour_12), 2);
    out += ':';
    append_number(out, static_cast<std::uint64_t>(time.minute), 2, '0');
    out += time.hour < 12 ? 'a' : 'p';
}

}  // namespace

LocalTime dos_stamp(const LocalTime& time) {
    const auto earlier = [](const LocalTime& a, const LocalTime& b) {
        return std::tie(a.year, a.month, a.day, a.hour, a.minute) <
               std::tie(b.year, b.month, b.day, b.hour, b.minute);
    };
    return std::clamp(time, earliest_stamp, latest_stamp, earlier);
}

std::string listing_heading(std::string_view directory, std::uint32_t volume_serial) {
    std::string out = "\r\n Volume in drive C has no label\r\n Volume Serial Number is ";
    common::append_hex4(out, static_cast<std::uint16_t>(volume_serial >> 16U));
    out += '-';
    common::append_hex4(out, static_cast<std::uint16_t>(volume_serial & 0xFFFFU));
    out += "\r\n Directory of ";
    out += directory;
    out += "\r\n\r\n";
    return out;
}

void append_entry_line(std::string& out, const ListedEntry& entry) {
    common::dos::append_listed_name(out, entry.dos_name);
    if (entry.is_directory) {
        out += " <DIR>    ";
    } else {
        append_number(out, entry.size_bytes, size_width);
    }
    out += ' ';
    append_date_time(out, entry.modified);
    out += "\r\n";
}

std::string listing_summary(std::size_t entries_listed, std::uint64_t file_bytes,
                            std::uint64_t bytes_free) {
    std::string out;
    append_number(out, entries_listed, count_width);
    out += " file(s) ";
    // The blank stays however many digits the bytes have.
    append_number(out, file_bytes, total_width - 1);
    out += " bytes\r\n";
    out.append(count_width + 8, ' ');
    append_number(out, bytes_free, total_width);
    out += " bytes free\r\n";
    return out;
}

}  // namespace doscmd
