#include "platform/terminal/dot_pooling.hpp"

#include <algorithm>
#include <array>

#include "common/pc/palette.hpp"

namespace platform {

const LitIndices& lit_indices() {
    static const LitIndices table = [] {
        LitIndices lit{};
        const pc::Palette& palette = pc::default_palette();
        for (std::size_t i = 0; i < lit.size(); ++i) {
            const pc::PaletteEntry& e = palette[i];
            lit[i] = e.red != 0 || e.green != 0 || e.blue != 0 ? 1 : 0;
        }
        return lit;
    }();
    return table;
}

LitGrid lit_pixels(std::span<const std::uint8_t> indices) {
    const LitIndices& lit_index = lit_indices();
    LitGrid lit(indices.size());
    std::transform(indices.begin(), indices.end(), lit.begin(),
                   [&](std::uint8_t index) { return lit_index[index]; });
    return lit;
}

PixelSpan pixels_of_dot(int dot, int dots, int pixels) {
    const auto begin = static_cast<int>(static_cast<long long>(dot) * pixels / dots);
    const auto end = static_cast<int>(static_cast<long long>(dot + 1) * pixels / dots);
    return {begin, std::max(end, begin + 1)};
}

std::vector<DotSpan> dots_of_pixels(int dots, int pixels) {
    std::vector<DotSpan> over(static_cast<std::size_t>(pixels), DotSpan{dots, 0});
    for (int dot = 0; dot < dots; ++dot) {
        const PixelSpan span = pixels_of_dot(dot, dots, pixels);
        for (int pixel = span.begin; pixel < span.end; ++pixel) {
            DotSpan& d = over[static_cast<std::size_t>(pixel)];
            d.begin = std::min(d.begin, dot);
            d.end = std::max(d.end, dot + 1);
        }
    }
    return over;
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
