// Writes the icon of stars (stars/star_field_icon.hpp) into the package's PNG
// files at build time.
//
//   stars_icon SIZE FILE [SIZE FILE ...]    writes a SIZE x SIZE RGBA PNG into each FILE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png/png_encoder.hpp"
#include "stars/star_field_icon.hpp"

namespace {

bool write_icon(const stars::StarFieldIcon& icon, int size, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::string why_not;
    const bool encoded =
        platform::encode_png(file, icon.rgba(size), size, size, platform::PngPixels::rgba, why_not);
    if (std::fclose(file) != 0 || !encoded) {
        (void)std::fprintf(stderr, "stars_icon: %s: not written%s%s\n", path.c_str(),
                           why_not.empty() ? "" : ": ", why_not.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        (void)std::fputs("usage: stars_icon SIZE FILE [SIZE FILE ...]\n", stderr);
        return 2;
    }
    const stars::StarFieldIcon icon;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            (void)std::fprintf(stderr, "stars_icon: size %s is not from 16 to 1024\n", argv[i]);
            return 2;
        }
        if (!write_icon(icon, size, argv[i + 1])) {
            return 1;
        }
    }
    return 0;
}
