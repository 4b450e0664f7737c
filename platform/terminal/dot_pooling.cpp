#include "platform/terminal/dot_pooling.hpp"

#include <algorithm>
#include <array>

#include "platform/screen/palette.hpp"

namespace platform {

LitGrid lit_pixels(std::span<const std::uint8_t> indices) {
    static const std::array<std::uint8_t, 256> lit_index = [] {
        std::array<std::uint8_t, 256> table{};
        const Palette& palette = default_palette();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const PaletteEntry& e = palette[i];
            table[i] = e.red != 0 || e.green != 0 || e.blue != 0 ? 1 : 0;
        }
        return table;
    }();
    LitGrid lit(indices.size());
    std::transform(indices.begin(), indices.end(), lit.begin(),
                   [](std::uint8_t index) { return lit_index[index]; });
    return lit;
}

PixelSpan pixels_of_dot(int dot, int dots, int pixels) {
    const auto begin = static_cast<int>(static_cast<long long>(dot) * pixels / dots);
    const auto end = static_cast<int>(static_cast<long long>(dot + 1) * pixels / dots);
    return {begin, std::max(end, begin + 1)};
}

LitGrid pool_dots(const LitGrid& lit, int width_px, int height_px, int dots_wide, int dots_high) {
    LitGrid dots(static_cast<std::size_t>(dots_wide) * dots_high, 0);
    std::vector<PixelSpan> columns(static_cast<std::size_t>(dots_wide));
    for (int x = 0; x < dots_wide; ++x) {
        columns[static_cast<std::size_t>(x)] = pixels_of_dot(x, dots_wide, width_px);
    }
    for (int y = 0; y < dots_high; ++y) {
        const PixelSpan rows = pixels_of_dot(y, dots_high, height_px);
        std::uint8_t* out = &dots[static_cast<std::size_t>(y) * dots_wide];
        for (int x = 0; x < dots_wide; ++x) {
            const PixelSpan& span = columns[static_cast<std::size_t>(x)];
            std::uint8_t any = 0;
            for (int py = rows.begin; py < rows.end && any == 0; ++py) {
                const std::uint8_t* line = &lit[static_cast<std::size_t>(py) * width_px];
                any = static_cast<std::uint8_t>(
                    std::any_of(line + span.begin, line + span.end, [](auto v) { return v != 0; }));
            }
            out[x] = any;
        }
    }
    return dots;
}

}  // namespace platform
