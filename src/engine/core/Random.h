#pragma once
// The seeded random source the game draws from. Tests seed it to make a run repeatable.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }

  void Seed(uint64_t seed) { gen_.seed(seed); }

  // An integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
  int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  float Value();
  bool Chance(float probability) { return Value() < probability; }

  // The program-wide source.
  static Random& Global();

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
