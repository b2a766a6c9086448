/*
 * Turns a position from 0 to 1 into a colour by searching two separate key lists, one for colour
 * and one for alpha, which need not share times or counts. SetKeys clamps and sorts both lists,
 * and Sample depends on that order. Evaluate samples them with the same mode and joins the
 * results.
 */
#include "engine/time/Gradient.h"

#include <algorithm>

namespace engine {

namespace {

template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  if (t >= keys.back().time) return get(keys.back());
  for (size_t i = 1; i < keys.size(); ++i) {
    // Stops at the first key at or after t, so keys[i - 1] lies before it. With two inner keys at
    // 0.5, t = 0.5 yields the first, and blending just above starts from the second, which makes a
    // hard edge.
    if (t > keys[i].time) continue;
    if (mode == GradientMode::Fixed) return get(keys[i]);
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    float span = b.time - a.time;
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25.
    float f = span <= 0 ? 1.0f : (t - a.time) / span;
    return get(a) + (get(b) - get(a)) * f;
  }
  return get(keys.back());
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys, GradientMode mode)
    : mode_(mode) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

Gradient Gradient::FromTo(Color start, Color end) {
  return Gradient({{start, 0}, {end, 1}}, {{start.a, 0}, {end.a, 1}});
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  for (auto& k : colorKeys) k.time = Clamp01(k.time);
  for (auto& k : alphaKeys) k.time = Clamp01(k.time);
  // Clamping can make times equal, as with 1.2 and 1; the stable sort then keeps the order given.
  std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
  t = Clamp01(t);
  Color rgb = Sample(colorKeys_, t, mode_, Color::white(), [](const GradientColorKey& k) { return k.color.WithAlpha(0); });
  float a = Sample(alphaKeys_, t, mode_, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, a};
}

bool Gradient::operator==(const Gradient& o) const {
  auto sameColor = [](const GradientColorKey& a, const GradientColorKey& b) { return a.color == b.color && a.time == b.time; };
  auto sameAlpha = [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.alpha == b.alpha && a.time == b.time; };
  return mode_ == o.mode_ && std::equal(colorKeys_.begin(), colorKeys_.end(), o.colorKeys_.begin(), o.colorKeys_.end(), sameColor) &&
         std::equal(alphaKeys_.begin(), alphaKeys_.end(), o.alphaKeys_.begin(), o.alphaKeys_.end(), sameAlpha);
}

}  // namespace engine
