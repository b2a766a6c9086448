/*
 * Draws numbers from one generator, integers by remainder and floats by scaling Value.
 */
#include "engine/core/Random.h"

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits because the difference can overflow int: -2000000000 to 2000000000 gives a
  // span of 4000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(gen_() % span));
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1], both ends reachable.
  return static_cast<float>(gen_() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

Random& Random::Global() {
  static Random random;
  return random;
}

}  // namespace engine
