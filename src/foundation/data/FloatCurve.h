#pragma once
// A curve from float to float through keys, straight between keys and flat beyond the ends.
// The score bar maps the score fraction through one.

#include "foundation/data/JsonDecl.h"

#include <vector>

namespace Ulvren {

class FloatCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    bool operator==(const Key&) const = default;
  };

  FloatCurve() = default;
  // Keys in increasing time order.
  explicit FloatCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}

  // 0 for a curve without keys.
  float Evaluate(float time) const;
  const std::vector<Key>& keys() const { return keys_; }

  bool operator==(const FloatCurve&) const = default;

 private:
  std::vector<Key> keys_;
};

// Written as a list of [time, value] pairs; reading checks the time order.
ULVREN_JSON_RECORD(FloatCurve)

}  // namespace Ulvren
