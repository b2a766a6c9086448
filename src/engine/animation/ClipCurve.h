#pragma once
// A curve of a clip that sets one property of an object, or of the child at "path" (names below
// the object, "a/b"), as the clip plays. In content JSON:
//
//   {"property": "scale", "path": "Icon", "keys": [[0, 1], [0.6, 1.2], [1.2, 1]], "smooth": true}
//
// Keys are [seconds, value] pairs inside the clip, straight lines between them unless "smooth".
// Properties: "alpha" (the object's canvas group, else its interface graphic, else its sprite
// renderer; held to 0..1), "scale" (x and y of the local scale), "scaleX", "scaleY", "rotation"
// (degrees about the view axis) and "active" (shown from a key of 0.5 or more until the next key,
// without blending). Animator clips and skeletal animations carry them.

#include "engine/time/AnimationCurve.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

class Transform;

enum class ClipProperty { Alpha, Scale, ScaleX, ScaleY, Rotation, Active };

struct ClipCurve {
  ClipProperty property = ClipProperty::Alpha;
  std::string path;  // a child below the object; empty for the object itself
  AnimationCurve curve;

  // Reads one curve of a clip `length` seconds long; a fault throws std::runtime_error naming
  // `owner` (the state or animation the curve belongs to).
  static ClipCurve Read(const nlohmann::json& json, float length, const std::string& owner);
  // Sets the property at `seconds` into the clip on `object` or its child at `path`.
  void Apply(Transform& object, float seconds) const;
};

}  // namespace engine
