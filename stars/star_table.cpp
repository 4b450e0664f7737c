#include "stars/star_table.hpp"

namespace stars {

namespace {

// Rounding half to even made explicit, so that it does not rest on the
// floating-point rounding mode in force. For the values r x 4 + 1 takes (1 to
// below 5) the integer part is the largest integer not above the value.
double round_half_to_even(double value) {
    const auto below = static_cast<double>(static_cast<long>(value));
    const double fraction = value - below;
    if (fraction > 0.5) {
        return below + 1.0;
    }
    if (fraction < 0.5) {
        return below;
    }
    return (static_cast<long>(below) % 2 == 0) ? below : below + 1.0;
}

Integer step(RandomSource& random) {
    const Integer magnitude = step_magnitude(random.next());
    return step_is_negative(random.next()) ? static_cast<Integer>(-magnitude) : magnitude;
}

}  // namespace

Integer step_magnitude(Real r) {
    return static_cast<Integer>(round_half_to_even(static_cast<double>(r) * 4.0 + 1.0));
}

// r lies in [0, 1), where the integer part of r x 2 is the largest integer not
// above it.
bool step_is_negative(Real r) {
    return static_cast<long>(static_cast<double>(r) * 2.0) == 1;
}

void respawn(StarTable& table, Integer star, RandomSource& random) {
    const auto i = static_cast<std::size_t>(star);
    table.x[i] = centre_column;
    table.y[i] = centre_row;
    table.dx[i] = step(random);
    table.dy[i] = step(random);
}

}  // namespace stars
