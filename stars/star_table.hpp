// The star table: position and step of every star in four parallel arrays with
// the entries 0 to 100 (stars are numbered 1 to 100 by their entry; entry 0 is
// never used), and the respawn that sends a star back to the centre of the
// screen with a new random step.
#pragma once

#include <array>

#include "common/text.hpp"
#include "stars/random_source.hpp"

namespace stars {

using common::Integer;

inline constexpr int star_capacity = 100;
inline constexpr Integer centre_column = 160;
inline constexpr Integer centre_row = 100;

struct StarTable {
    using Column = std::array<Integer, star_capacity + 1>;
    Column x{};   // pixel column
    Column y{};   // pixel row
    Column dx{};  // pixels per frame
    Column dy{};
};

// r x 4 + 1, computed exactly (in double precision: in single precision the
// addition itself can round onto a half) and rounded to the nearest integer, a
// half going to the even one: 1 to 5.
Integer step_magnitude(Real r);

// Whether r turns the step negative: the largest integer not above r x 2 is 1.
bool step_is_negative(Real r);

// Star `star` to the centre; four random values in the order magnitude of dx,
// sign of dx, magnitude of dy, sign of dy.
void respawn(StarTable& table, Integer star, RandomSource& random);

}  // namespace stars
