// Rectangles of the picture as GoogleTest prints them in a failure.
#pragma once

#include <ostream>

#include "common/pc/screen_memory.hpp"

namespace pc {
inline void PrintTo(const PictureRect& r, std::ostream* out) {
    *out << "[" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}
}  // namespace pc
