#pragma once
// What a skeletal character can do: its skins and its named animations with their durations and
// events. Described in content JSON (content/skeletons/<name>.json) or built in code:
//
//   {
//     "skins": ["default", "5", "10"],
//     "animations": [
//       {"name": "+5", "duration": 1.2,
//        "events": [ {"time": 0.6, "name": "number_change", "int": 0, "float": 0, "string": ""} ]},
//       {"name": "Enter", "duration": 0.6,
//        "curves": [ {"property": "alpha", "keys": [[0, 0], [0.3, 1]]} ]}
//     ]
//   }
//
// Every skeleton has the skin "default", listed or not. An animation's curves (ClipCurve) pose
// the character's whole figure (its mesh is not modelled): a character on an interface object is
// drawn as that object's picture, posed by the animation on its track 0.

#include "engine/animation/ClipCurve.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SkeletonEvent {
  std::string name;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct SkeletonAnimationData {
  std::string name;
  float duration = 0;
  std::vector<SkeletonEvent> events;  // by time, within 0..duration
  std::vector<ClipCurve> curves;      // the figure's pose along the animation
};

class SkeletonData;

struct SkeletonDataResult {
  std::shared_ptr<const SkeletonData> data;
  std::string error;
  bool ok() const { return data != nullptr; }
};

class SkeletonData {
 public:
  explicit SkeletonData(std::string name = {});

  std::string name;
  std::vector<std::string> skins;
  std::vector<SkeletonAnimationData> animations;

  bool HasSkin(std::string_view skin) const;
  const SkeletonAnimationData* FindAnimation(std::string_view animation) const;

  // Building in code (a name already there is replaced; negative durations count as 0; events
  // are sorted and kept within the duration).
  SkeletonData& AddSkin(std::string skin);
  SkeletonData& AddAnimation(std::string animation, float duration, std::vector<SkeletonEvent> events = {},
                             std::vector<ClipCurve> curves = {});
  // Some animation poses the figure.
  bool posed() const;

  static SkeletonDataResult Parse(std::string_view jsonText, const std::string& name);
  static SkeletonDataResult FromJson(const nlohmann::json& json, const std::string& name);
  // Reads content/skeletons/<name>.json once and keeps it; faults are logged. Names are letters,
  // digits, '_' and '-' only.
  static SkeletonDataResult Load(const std::string& name);
  static void ClearCache();
};

}  // namespace engine
