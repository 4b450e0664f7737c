#include "platform/terminal/screen_text.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "common/pc/glyphs.hpp"

namespace platform {

namespace {

constexpr int cell_px = pc::glyph_size_px;
constexpr int tolerated_pixels = 2;
constexpr int pixels_for_tolerance = 6;

using CellBits = GlyphBits;

CellBits bits_of(const pc::Glyph& rows) {
    CellBits bits = 0;
    for (const std::uint8_t row : rows) {
        bits = (bits << 8U) | row;
    }
    return bits;
}

struct GlyphTable {
    std::unordered_map<CellBits, char> exact;
    std::array<CellBits, 128> bits{};

    GlyphTable() {
        for (int code = '!'; code <= '~'; ++code) {
            const CellBits b = bits_of(pc::glyph(static_cast<unsigned char>(code)));
            bits[static_cast<std::size_t>(code)] = b;
            exact.emplace(b, static_cast<char>(code));
        }
    }
};

const GlyphTable& glyph_table() {
    static const GlyphTable table;
    return table;
}

CellBits cell_bits(const LitGrid& lit, int width_px, int row, int column) {
    CellBits bits = 0;
    for (int y = 0; y < cell_px; ++y) {
        const std::uint8_t* line = &lit[(static_cast<std::size_t>(row) * cell_px + y) * width_px +
                                        static_cast<std::size_t>(column) * cell_px];
        for (int x = 0; x < cell_px; ++x) {
            bits = (bits << 1U) | (line[x] != 0 ? 1U : 0U);
        }
    }
    return bits;
}

// The character the cell shows, 0 for none.
char character_of(CellBits bits) {
    const GlyphTable& table = glyph_table();
    if (const auto found = table.exact.find(bits); found != table.exact.end()) {
        return found->second;
    }
    if (std::popcount(bits) < pixels_for_tolerance - tolerated_pixels) {
        return 0;
    }
    char best = 0;
    int best_distance = tolerated_pixels + 1;
    for (int code = '!'; code <= '~'; ++code) {
        const CellBits glyph_bits = table.bits[static_cast<std::size_t>(code)];
        if (std::popcount(glyph_bits) < pixels_for_tolerance) {
            continue;
        }
        const int distance = std::popcount(bits ^ glyph_bits);
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<char>(code);
        }
    }
    return best;
}

}  // namespace

char character_of_glyph_cell(GlyphBits bits) {
    return character_of(bits);
}

void add_runs_of_row(int row, std::span<const char> characters, std::vector<TextRun>& runs) {
    TextRun run;
    for (std::size_t column = 0; column <= characters.size(); ++column) {
        const char c = column < characters.size() ? characters[column] : 0;
        if (c != 0) {
            if (run.text.empty()) {
                run.row = row;
                run.column = static_cast<int>(column);
            }
            run.text.push_back(c);
        } else if (!run.text.empty()) {
            runs.push_back(std::move(run));
            run = TextRun{};
        }
    }
}

std::vector<TextRun> find_text(const LitGrid& lit, int width_px, int height_px) {
    std::vector<TextRun> runs;
    const int columns = width_px / cell_px;
    const int rows = height_px / cell_px;
    std::vector<char> characters(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            characters[static_cast<std::size_t>(column)] =
                character_of(cell_bits(lit, width_px, row, column));
        }
        add_runs_of_row(row, characters, runs);
    }
    return runs;
}

}  // namespace platform
