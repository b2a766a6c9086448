/*
 * Turns the JSON of one curve into a ClipCurve and writes that curve's value to a scene object.
 * Read throws at the first fault it finds, so a curve it returns has at least one finite key
 * inside the clip. Apply looks its target up again on each call, samples the curve at the given
 * time and sets a single property.
 */
#include "engine/animation/ClipCurve.h"

#include "engine/core/Object.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

ClipProperty Property(const std::string& p, const std::string& owner) {
  static const std::map<std::string, ClipProperty> properties{
      {"alpha", ClipProperty::Alpha},   {"scale", ClipProperty::Scale},       {"scaleX", ClipProperty::ScaleX},
      {"scaleY", ClipProperty::ScaleY}, {"rotation", ClipProperty::Rotation}, {"active", ClipProperty::Active}};
  auto it = properties.find(p);
  if (it == properties.end()) Fail("a curve of \"" + owner + "\" has the unknown property \"" + p + "\"");
  return it->second;
}

}  // namespace

ClipCurve ClipCurve::Read(const nlohmann::json& c, float length, const std::string& owner) {
  if (!c.is_object()) Fail("a curve of \"" + owner + "\" must be an object");
  ClipCurve curve;
  if (!c.contains("property") || !c["property"].is_string()) Fail("a curve of \"" + owner + "\" names no property");
  const std::string property = c["property"].get<std::string>();
  curve.property = Property(property, owner);
  if (c.contains("path")) {
    if (!c["path"].is_string()) Fail("the path of curve \"" + property + "\" of \"" + owner + "\" must be text");
    curve.path = c["path"].get<std::string>();
  }
  std::vector<Keyframe> keys;
  if (c.contains("keys") && !c["keys"].is_array()) Fail("the keys of curve \"" + property + "\" of \"" + owner + "\" must be a list");
  if (c.contains("keys"))
    for (const nlohmann::json& k : c["keys"]) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
        Fail("a key of curve \"" + property + "\" of \"" + owner + "\" must be [seconds, value]");
      const float t = k[0].get<float>(), v = k[1].get<float>();
      // This must come before the range test: a NaN time would pass that test, since both of its
      // comparisons are false.
      if (!std::isfinite(t) || !std::isfinite(v)) Fail("a key of curve \"" + property + "\" of \"" + owner + "\" must be finite");
      // Both ends belong to the clip: with a length of 1.2, a key at 1.2 is taken and one at 1.3
      // is refused.
      if (t < 0 || t > length) Fail("a key of curve \"" + property + "\" lies outside the clip of \"" + owner + "\"");
      keys.emplace_back(t, v);
    }
  // A missing list and an empty one both end here. Apply reads keys.front(), so a curve without
  // keys must not get through.
  if (keys.empty()) Fail("curve \"" + property + "\" of \"" + owner + "\" has no keys");
  bool smooth = false;
  if (c.contains("smooth")) {
    if (!c["smooth"].is_boolean()) Fail("\"smooth\" must be true or false");
    smooth = c["smooth"].get<bool>();
  }
  curve.curve = AnimationCurve(std::move(keys), smooth ? CurveInterpolation::Smooth : CurveInterpolation::Linear);
  return curve;
}

void ClipCurve::Apply(Transform& object, float at) const {
  Transform* target = path.empty() ? &object : object.Find(path);
  // A path that finds no child leaves everything unchanged, without a log line.
  if (target == nullptr) return;
  Object& o = target->gameObject();
  if (property == ClipProperty::Active) {
    const std::vector<Keyframe>& keys = curve.keys();
    // Finds the first key later than the given time, so the key before it is in force; this needs
    // the keys in time order. With keys [0, 1] and [0.5, 0], time 0.4 gives the first key (shown)
    // and 0.5 already the second (hidden). Before the first key, the first key's value counts.
    auto key = std::upper_bound(keys.begin(), keys.end(), at, [](float t, const Keyframe& k) { return t < k.time; });
    const bool shown = (key == keys.begin() ? keys.front() : *std::prev(key)).value >= 0.5f;
    if (o.activeSelf() != shown) o.SetActive(shown);
    return;
  }
  const float v = curve.Evaluate(at);
  // Read back so that a curve for one axis keeps the others, which lets a scaleX and a scaleY
  // curve drive the same object.
  const Vec3 scale = target->localScale();
  switch (property) {
    case ClipProperty::Alpha: {
      const float alpha = std::clamp(v, 0.0f, 1.0f);  // a smooth curve may overshoot its keys
      if (auto* group = o.GetComponent<CanvasGroup>()) group->SetAlpha(alpha);
      else if (auto* graphic = o.GetComponent<Graphic>()) graphic->SetAlpha(alpha);
      else if (auto* sprite = o.GetComponent<SpriteRenderer>()) sprite->SetAlpha(alpha);
      break;
    }
    case ClipProperty::Scale: target->SetLocalScale({v, v, scale.z}); break;
    case ClipProperty::ScaleX: target->SetLocalScale({v, scale.y, scale.z}); break;
    case ClipProperty::ScaleY: target->SetLocalScale({scale.x, v, scale.z}); break;
    case ClipProperty::Rotation: {
      const Vec3 e = target->localEulerAngles();
      target->SetLocalEulerAngles({e.x, e.y, v});
      break;
    }
    // Handled before the switch, because sampling would blend between keys.
    case ClipProperty::Active: break;
  }
}

}  // namespace engine
