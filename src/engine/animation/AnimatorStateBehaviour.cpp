/*
 * Keeps one map from type name to factory, which Register fills and Create reads to make a new
 * behaviour from a JSON object.
 */
#include "engine/animation/AnimatorStateBehaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {

namespace {
std::map<std::string, AnimatorStateBehaviour::Factory>& Factories() {
  // Built on first use, so a Register call made during another source file's static initialisation
  // still finds a constructed map.
  static std::map<std::string, AnimatorStateBehaviour::Factory> factories;
  return factories;
}
}  // namespace

void AnimatorStateBehaviour::Register(const std::string& type, Factory factory) { Factories()[type] = std::move(factory); }

bool AnimatorStateBehaviour::IsRegistered(const std::string& type) { return Factories().count(type) > 0; }

std::shared_ptr<AnimatorStateBehaviour> AnimatorStateBehaviour::Create(const std::string& type, const nlohmann::json& fields) {
  auto it = Factories().find(type);
  if (it == Factories().end()) {
    Log::Warning("Animator state behaviour '{}' is not known", type);
    return nullptr;
  }
  std::shared_ptr<AnimatorStateBehaviour> made;
  // made is assigned only once the factory returns, so a failing factory leaves it null.
  Engine::Guard("making animator state behaviour '" + type + "'", [&] { made = it->second(fields); });
  return made;
}

}  // namespace engine
