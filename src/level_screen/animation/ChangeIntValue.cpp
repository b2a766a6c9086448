/*
 * Lowers an animator integer from the enter or update callback, whichever `useAt` selects.
 * Register supplies the factory that builds the behaviour from a controller's JSON fields.
 */
#include "level_screen/animation/ChangeIntValue.h"

#include "engine/animation/Animator.h"

#include <nlohmann/json.hpp>

void ChangeIntValue::Lower(engine::Animator& animator) const {
  // There is no lower bound: 0 becomes -1, and with StateUpdate the value keeps falling at every
  // step.
  if (!add) animator.SetInteger(intValue, animator.GetInteger(intValue) - 1);
}

void ChangeIntValue::OnStateEnter(engine::Animator& animator) {
  if (useAt == state::StateEnter) Lower(animator);
}

void ChangeIntValue::OnStateUpdate(engine::Animator& animator) {
  if (useAt == state::StateUpdate) Lower(animator);
}

void ChangeIntValue::Register() {
  engine::AnimatorStateBehaviour::Register("ChangeIntValue", [](const nlohmann::json& fields) {
    auto behaviour = std::make_shared<ChangeIntValue>();
    behaviour->intValue = fields.value("intValue", std::string());
    behaviour->add = fields.value("add", false);
    const std::string at = fields.value("useAt", std::string("StateEnter"));
    // A text other than the two tested here, misspelt ones included, falls back to StateEnter, as
    // does a missing field.
    behaviour->useAt = at == "StateUpdate" ? state::StateUpdate : at == "StateExit" ? state::StateExit : state::StateEnter;
    return behaviour;
  });
}
