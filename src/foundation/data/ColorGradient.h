#pragma once
// A colour over a 0..1 span through keys, straight between keys and flat beyond the ends; car
// trails are tinted along one.

#include "engine/core/Math.h"

#include <vector>

namespace Ulvren {

class ColorGradient {
 public:
  struct Key {
    float time = 0;
    engine::Color color;
    bool operator==(const Key&) const = default;
  };

  ColorGradient() = default;
  // Keys in increasing time order.
  explicit ColorGradient(std::vector<Key> keys) : keys_(std::move(keys)) {}

  // White for a gradient without keys.
  engine::Color Evaluate(float time) const {
    if (keys_.empty()) return engine::Color::white();
    if (time <= keys_.front().time) return keys_.front().color;
    for (size_t i = 1; i < keys_.size(); ++i)
      if (time <= keys_[i].time) {
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        float span = b.time - a.time;
        return span <= 0 ? b.color : engine::Color::LerpUnclamped(a.color, b.color, (time - a.time) / span);
      }
    return keys_.back().color;
  }
  const std::vector<Key>& keys() const { return keys_; }

  bool operator==(const ColorGradient&) const = default;

 private:
  std::vector<Key> keys_;
};

}  // namespace Ulvren
