/*
 * Keeps one handler per event name, runs it when an event of that name arrives, and tells the
 * caller whether there was one.
 */
#include "engine/animation/AnimationEventReceiver.h"

#include "engine/core/Engine.h"

namespace engine {

void AnimationEventReceiver::RegisterAnimationEvent(const std::string& name, Handler handler) {
  handlers_[name] = std::move(handler);
}

void AnimationEventReceiver::RegisterAnimationEvent(const std::string& name, std::function<void()> handler) {
  // Wrapped to drop the event, so both overloads share one map and a later registration under the
  // same name replaces either kind.
  handlers_[name] = [h = std::move(handler)](const AnimationEvent&) { h(); };
}

void AnimationEventReceiver::UnregisterAnimationEvent(const std::string& name) { handlers_.erase(name); }

bool AnimationEventReceiver::ReceiveAnimationEvent(const AnimationEvent& event) {
  auto it = handlers_.find(event.functionName);
  if (it == handlers_.end()) return false;
  Handler h = it->second;  // the handler may unregister itself
  Engine::Guard("animation event '" + event.functionName + "' on '" + name() + "'", [&] { h(event); });
  return true;
}

}  // namespace engine
