// A random source that hands out a fixed list of values, so that every respawn
// of a test is known in advance. Running out of values fails the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "stars/random_source.hpp"

namespace stars_test {

using common::Real;

class ListedRandomSource final : public stars::RandomSource {
  public:
    explicit ListedRandomSource(std::vector<Real> values = {}) : values_(std::move(values)) {}

    void seed(Real seed) override { seeds.push_back(seed); }
    Real next() override {
        if (taken_ >= values_.size()) {
            ADD_FAILURE() << "the test's random values ran out after " << taken_;
            return 0.0F;
        }
        return values_[taken_++];
    }

    void add(const std::vector<Real>& values) {
        values_.insert(values_.end(), values.begin(), values.end());
    }
    [[nodiscard]] std::size_t taken() const { return taken_; }

    std::vector<Real> seeds;

  private:
    std::vector<Real> values_;
    std::size_t taken_ = 0;
};

// The four values of one respawn that give the steps `dx` and `dy` (1 to 5 in
// magnitude, either sign).
inline std::vector<Real> values_for(int dx, int dy) {
    // The middle of each magnitude's range: 1 -> 0.0625, 2 -> 0.25, ... 5 -> 0.9375.
    const auto magnitude = [](int step) {
        const int m = step < 0 ? -step : step;
        return m == 1 ? 0.0625F : m == 5 ? 0.9375F : static_cast<Real>(m - 1) * 0.25F;
    };
    const auto sign = [](int step) { return step < 0 ? 0.75F : 0.25F; };
    return {magnitude(dx), sign(dx), magnitude(dy), sign(dy)};
}

}  // namespace stars_test
