#pragma once
// Code attached to one state of an animator: called when the state is entered, on every animator
// step while it lasts, and when it is left, with the animator passed in. Behaviours are attached
// in code (Animator::AddStateBehaviour) or named in the controller's JSON by a type registered
// here; each animator gets its own instances, made from the JSON object's fields.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Animator;

class AnimatorStateBehaviour {
 public:
  virtual ~AnimatorStateBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/) {}
  virtual void OnStateExit(Animator& /*animator*/) {}

  using Factory = std::function<std::shared_ptr<AnimatorStateBehaviour>(const nlohmann::json& fields)>;
  // Makes `type` available to controllers; a second registration replaces the first.
  static void Register(const std::string& type, Factory factory);
  static bool IsRegistered(const std::string& type);
  // A new behaviour of the type, or nullptr (logged) when the type is unknown or its factory fails.
  static std::shared_ptr<AnimatorStateBehaviour> Create(const std::string& type, const nlohmann::json& fields);
};

}  // namespace engine
