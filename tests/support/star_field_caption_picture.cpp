// Prints the caption's text cells as the memory display shows them after one
// frame of the star field, one pixel a line: "column row red green blue", in
// the default palette's colours scaled to 0..255. The browser tests compare the
// page's canvas with these lines, so that the page is held to the native
// program's picture and not to a copy of its glyphs.
#include <cstdint>
#include <cstdio>

#include "common/pc/memory_display.hpp"
#include "common/pc/palette.hpp"
#include "star_field_caption.hpp"
#include "stars/star_field.hpp"

int main() {
    pc::MemoryDisplay display;
    display.set_video_mode(common::VideoMode::graphics_320x200);
    pc::MemoryKeyboard keyboard;
    // No star flies (the count stays 0 without start()), so the random source
    // is never asked and the frame writes the caption alone.
    struct NoRandom final : stars::RandomSource {
        void seed(common::Real /*seed*/) override {}
        common::Real next() override { return 0; }
    } random;
    stars::StarField<pc::MemoryDisplay> field{display, keyboard, random};
    field.run_frame();

    for (const stars_test::CaptionPixel& pixel : stars_test::caption_pixels()) {
        const int colour = display.screen().read_pixel(pixel.column, pixel.row);
        const std::uint32_t argb = pc::palette_argb().at(static_cast<std::size_t>(colour));
        std::printf("%d %d %u %u %u\n", pixel.column, pixel.row, (argb >> 16U) & 0xFFU,
                    (argb >> 8U) & 0xFFU, argb & 0xFFU);
    }
    return 0;
}
