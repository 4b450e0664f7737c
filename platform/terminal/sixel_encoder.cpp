#include "platform/terminal/sixel_encoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string_view>
#include <vector>

#include "platform/terminal/escape_sequences.hpp"

namespace platform {

namespace {

// For each entry of the default palette, the register of the colour nearest
// to it, as the pictures in sixel have always been shown (the choice among
// these 16 colours that the first sixel output made).
constexpr std::array<std::uint8_t, 256> register_of_index{
    0,  4,  2,  6,  1,  5,  3, 7,  8,  12, 10, 14, 9,  13, 11, 15, 0,  0,  4, 4, 12, 12, 0,  8,
    4,  4,  12, 12, 2,  2,  6, 6,  6,  12, 2,  2,  6,  6,  6,  14, 10, 10, 6, 6, 14, 14, 10, 10,
    10, 14, 14, 14, 0,  8,  4, 4,  12, 12, 8,  8,  8,  4,  12, 12, 2,  8,  6, 6, 6,  12, 2,  2,
    6,  6,  6,  14, 10, 10, 6, 6,  14, 14, 10, 10, 10, 14, 14, 14, 1,  1,  5, 5, 5,  12, 1,  8,
    5,  5,  5,  12, 3,  3,  8, 8,  7,  12, 3,  3,  8,  7,  7,  7,  3,  3,  7, 7, 7,  7,  10, 10,
    10, 7,  7,  14, 1,  1,  5, 5,  5,  13, 1,  1,  5,  5,  5,  13, 3,  3,  8, 7, 7,  7,  3,  3,
    7,  7,  7,  7,  3,  3,  7, 7,  7,  7,  11, 11, 7,  7,  7,  7,  9,  9,  5, 5, 13, 13, 9,  9,
    5,  5,  13, 13, 3,  3,  7, 7,  7,  7,  3,  3,  7,  7,  7,  7,  11, 11, 7, 7, 7,  7,  11, 11,
    7,  7,  7,  15, 9,  9,  9, 13, 13, 13, 9,  9,  9,  13, 13, 13, 9,  9,  9, 7, 7,  13, 11, 11,
    7,  7,  7,  7,  11, 11, 7, 7,  7,  15, 11, 11, 11, 7,  15, 15, 0,  0,  0, 8, 8,  8,  8,  8,
    8,  8,  8,  8,  7,  7,  7, 7,  7,  7,  7,  7,  7,  15, 15, 15,
};

// Each register's definition: its number, then red, green and blue in percent.
constexpr std::array<std::string_view, 16> register_definition{
    "#0;2;0;0;0",    "#1;2;50;0;0",     "#2;2;0;43;0",     "#3;2;43;43;0",
    "#4;2;0;0;43",   "#5;2;43;0;43",    "#6;2;0;43;43",    "#7;2;75;75;75",
    "#8;2;25;25;25", "#9;2;100;0;0",    "#10;2;0;100;0",   "#11;2;100;100;0",
    "#12;2;0;0;100", "#13;2;100;0;100", "#14;2;0;100;100", "#15;2;100;100;100",
};

void append_number(int number, std::string& out) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    out.append(digits.data(), result.ptr);
}

// `count` columns of the same sixel: repeated when that is shorter.
void append_run(int count, char sixel, std::string& out) {
    if (count > 3) {
        out += '!';
        append_number(count, out);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// The registers that the band of `rows` rows (at most six) from `band` sets,
// as bits.
std::uint16_t registers_in(const std::uint8_t* band, int width_px, int rows) {
    std::uint16_t used = 0;
    const std::size_t count = static_cast<std::size_t>(width_px) * rows;
    for (std::size_t i = 0; i < count; ++i) {
        if (band[i] != sixel_unset) {
            used |= static_cast<std::uint16_t>(1U << (band[i] & 15U));
        }
    }
    return used;
}

// The pixels of `colour` in the band of `rows` rows from `band`, left to
// right; the unset columns at its right end are left out.
void append_colour(const std::uint8_t* band, int width_px, int rows, std::uint8_t colour,
                   std::string& out) {
    const auto width = static_cast<std::size_t>(width_px);
    const auto band_rows = static_cast<std::size_t>(rows);
    char previous = '?';
    int run = 0;
    for (std::size_t x = 0; x < width; ++x) {
        unsigned bits = 0;
        for (std::size_t row = 0; row < band_rows; ++row) {
            bits |= (band[row * width + x] == colour ? 1U : 0U) << row;
        }
        const char sixel = static_cast<char>('?' + bits);
        if (sixel == previous) {
            ++run;
            continue;
        }
        append_run(run, previous, out);
        previous = sixel;
        run = 1;
    }
    if (previous != '?') {
        append_run(run, previous, out);
    }
}

}  // namespace

std::uint8_t sixel_register_of(std::uint8_t palette_index) {
    return register_of_index[palette_index];
}

void append_sixel_image(std::span<const std::uint8_t> registers, int width_px, int height_px,
                        int room_px, std::string& out) {
    const int bands = (height_px + sixel_band_px - 1) / sixel_band_px;
    const std::size_t band_size = static_cast<std::size_t>(width_px) * sixel_band_px;
    const auto rows_of = [height_px](int band) {
        return std::min(sixel_band_px, height_px - band * sixel_band_px);
    };
    std::vector<std::uint16_t> band_registers(static_cast<std::size_t>(bands), 0);
    std::uint16_t image_registers = 0;
    for (int band = 0; band < bands; ++band) {
        band_registers[static_cast<std::size_t>(band)] = registers_in(
            &registers[static_cast<std::size_t>(band) * band_size], width_px, rows_of(band));
        image_registers |= band_registers[static_cast<std::size_t>(band)];
    }
    if (image_registers == 0) {
        return;
    }
    out += sequence::sixel_image_start;
    out += "\"1;1;";  // square pixels, then the size in pixels
    append_number(width_px, out);
    out += ';';
    append_number(std::max(height_px, std::min(bands * sixel_band_px, room_px)), out);
    for (unsigned colour = 0; colour < register_definition.size(); ++colour) {
        if ((image_registers >> colour & 1U) != 0) {
            out += register_definition[colour];
        }
    }
    for (int band = 0; band < bands; ++band) {
        const std::uint8_t* pixels = &registers[static_cast<std::size_t>(band) * band_size];
        unsigned left = band_registers[static_cast<std::size_t>(band)];
        while (left != 0) {
            const auto colour = static_cast<std::uint8_t>(std::countr_zero(left));
            left &= left - 1;
            out += '#';
            append_number(colour, out);
            append_colour(pixels, width_px, rows_of(band), colour, out);
            if (left != 0) {
                out += '$';  // back to the band's start for the next register
            }
        }
        if (band + 1 < bands) {
            out += '-';
        }
    }
    out += sequence::string_terminator;
}

}  // namespace platform
