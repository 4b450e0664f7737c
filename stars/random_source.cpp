#include "stars/random_source.hpp"

#include <bit>

namespace stars {

void SeededRandomSource::seed(Real seed) {
    state_ = std::bit_cast<std::uint32_t>(seed);
}

Real SeededRandomSource::next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    z ^= z >> 31U;
    // k < 2^24 and the division by a power of two are exact in single precision.
    const auto k = static_cast<std::uint32_t>(z >> 40U);
    return static_cast<Real>(k) / 16777216.0F;
}

Real seconds_since_midnight(const pc::TimeOfDay& time) {
    const long hundredths =
        ((static_cast<long>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 +
        time.hundredths;
    return static_cast<Real>(static_cast<double>(hundredths) / 100.0);
}

}  // namespace stars
