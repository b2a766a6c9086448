#pragma once
// The base of components that animation clips call into. A receiver registers named operations
// (usually in Awake); when a clip of an animator on the same object reaches an event, every
// receiver of that object with an operation of the event's name runs it, in component order
// (enabled or not, as long as the component is not destroyed).
//
//   class AnimationFunctions : public engine::AnimationEventReceiver {
//     void Awake() override {
//       RegisterAnimationEvent("RemoveFromVFX", [this](const engine::AnimationEvent& e) { RemoveFromVFX(e.stringParameter); });
//       RegisterAnimationEvent("carToScoreEvent", [this] { CarToScoreEvent(); });
//     }
//   };

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

class AnimationEventReceiver : public Component {
 public:
  using Handler = std::function<void(const AnimationEvent&)>;

  // Registers (or replaces) the operation called for events named `name`.
  void RegisterAnimationEvent(const std::string& name, Handler handler);
  void RegisterAnimationEvent(const std::string& name, std::function<void()> handler);
  void UnregisterAnimationEvent(const std::string& name);
  bool HandlesAnimationEvent(const std::string& name) const { return handlers_.count(name) > 0; }

  // Runs the operation of the event's name; false when there is none. A failing operation is
  // logged and counts as handled.
  bool ReceiveAnimationEvent(const AnimationEvent& event);

 private:
  std::map<std::string, Handler> handlers_;
};

}  // namespace engine
