#pragma once
// A colour gradient: colour keys and alpha keys at times from 0 to 1, blended or stepped.
// Car colour records carry one for the entry trail; particles colour themselves over their life with one.

#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct GradientColorKey {
  Color color;  // the alpha of the colour is not used; alpha comes from the alpha keys
  float time = 0;
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
 public:
  Gradient() = default;
  // Keys in any order; they are kept sorted by time and their times clamped to 0..1.
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode = GradientMode::Blend);
  // From one colour (alpha included) to another.
  static Gradient FromTo(Color start, Color end);
  // One colour throughout.
  static Gradient Solid(Color color) { return FromTo(color, color); }

  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  GradientMode mode() const { return mode_; }
  void SetMode(GradientMode mode) { mode_ = mode; }

  // The colour at t (clamped to 0..1). Without keys: white; before the first key and after the
  // last: that key's value. Fixed mode takes the first key at or after t.
  Color Evaluate(float t) const;

  bool operator==(const Gradient&) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
