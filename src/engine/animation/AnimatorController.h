#pragma once
// An animator's state machine, described in content JSON (content/animators/<name>.json):
//
//   {
//     "parameters": [ {"name": "NumberOfMoves", "type": "int", "default": 0},
//                     {"name": "AdToMoves", "type": "trigger"} ],
//     "defaultState": "Idle",                       // the first state when left out
//     "states": [
//       {"name": "Idle", "length": 1.0, "loop": true},
//       {"name": "AddMoves", "length": 0.8, "speed": 1.0,
//        "events": [ {"time": 0.5, "function": "AddToMoves", "int": 1},
//                    {"time": 0.8, "function": "RemoveFromVFX", "string": "AddToMoves"} ],
//        "behaviours": [ {"type": "ChangeIntValue", "intValue": "NumberOfMoves"} ]},
//       {"name": "Fade", "length": 1.2,
//        "curves": [ {"property": "alpha", "keys": [[0, 1], [1.2, 0]]},
//                    {"property": "scale", "path": "Icon", "keys": [[0, 1], [0.6, 1.2], [1.2, 1]], "smooth": true} ]},
//       {"name": "Empty"}                           // no "length": a state without a clip
//     ],
//     "transitions": [
//       {"from": "AnyState", "to": "AddMoves", "conditions": [ {"parameter": "AdToMoves", "mode": "if"} ]},
//       {"from": "AddMoves", "to": "Idle", "exitTime": 1.0}
//     ]
//   }
//
// Parameter types: "float", "int", "bool", "trigger". Condition modes: "if" and "ifNot" for bools
// and triggers, "greater", "less", "equals", "notEqual" for ints, "greater" and "less" for floats
// (with "threshold"). A transition needs conditions, an exit time (a normalised time of its source
// state), or both; "canTransitionToSelf" (AnyState transitions, true unless given) and "offset"
// (normalised start time in the target) are optional. Transitions switch at once (no blending).
// A clip event calls the named operation with its optional string, int and float arguments.
// A clip curve (engine/animation/ClipCurve.h) sets one property of the animator's object or a
// child of it on every step of its state.

#include "engine/animation/ClipCurve.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// One clip event: at `time` seconds into the state's clip, call the operation `functionName`.
struct AnimationEvent {
  std::string functionName;
  std::string stringParameter;
  int intParameter = 0;
  float floatParameter = 0;
  float time = 0;
  std::string stateName;  // the state playing the clip, filled in when delivered
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  bool canTransitionToSelf = true;
  float offset = 0;  // normalised start time in the target state
};

struct AnimatorBehaviourSpec {
  std::string type;
  std::shared_ptr<const nlohmann::json> fields;  // the whole behaviour object
};

struct AnimatorState {
  std::string name;
  bool hasClip = false;
  float length = 1;  // seconds of the clip (1 for a state without one)
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // by time
  std::vector<ClipCurve> curves;
  std::vector<AnimatorBehaviourSpec> behaviours;
};

class AnimatorController;

struct AnimatorControllerResult {
  std::shared_ptr<const AnimatorController> controller;
  std::string error;
  bool ok() const { return controller != nullptr; }
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // in the order given
  int defaultState = 0;

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameterName) const;

  // Reads a controller; on any fault the result has no controller and says what is wrong.
  static AnimatorControllerResult Parse(std::string_view jsonText, const std::string& name);
  static AnimatorControllerResult FromJson(const nlohmann::json& json, const std::string& name);
  // Reads content/animators/<name>.json once and keeps it; faults are logged. Names are letters,
  // digits, '_' and '-' only.
  static AnimatorControllerResult Load(const std::string& name);
  static void ClearCache();
};

}  // namespace engine
