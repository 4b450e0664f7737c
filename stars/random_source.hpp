// The random source of the star field: values k / 2^24 for k from 0 to
// 2^24 - 1, one pseudo-random sequence seeded once per run from the time of day.
#pragma once

#include <cstdint>

#include "common/pc/time_of_day.hpp"
#include "common/text.hpp"

namespace stars {

using common::Real;

class RandomSource {
  public:
    virtual ~RandomSource() = default;

    // Starts the sequence afresh from `seed`.
    virtual void seed(Real seed) = 0;
    // The next value of the sequence, in [0, 1) with a resolution of 2^-24.
    virtual Real next() = 0;
};

// A 64-bit generator (SplitMix64) whose top 24 bits give k. The seed's bit
// pattern starts the sequence, so each hundredth of a second of the day starts
// another one.
class SeededRandomSource final : public RandomSource {
  public:
    void seed(Real seed) override;
    Real next() override;

  private:
    std::uint64_t state_ = 0;
};

// The time of day as seconds since midnight with hundredths:
// (((hours x 60 + minutes) x 60 + seconds) x 100 + hundredths) / 100.
Real seconds_since_midnight(const pc::TimeOfDay& time);

}  // namespace stars
