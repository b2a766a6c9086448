/*
 * Registers a builder under a type name that makes the behaviour from JSON fields, and rolls a
 * fresh animator integer at each state entry.
 */
#include "level_screen/animation/RandomAnimationSelector.h"

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"

#include <nlohmann/json.hpp>

void RandomAnimationSelector::OnStateEnter(engine::Animator& animator) {
  animator.SetInteger(intName, engine::Random::Global().Range(min, max));
}

void RandomAnimationSelector::Register() {
  engine::AnimatorStateBehaviour::Register("RandomAnimationSelector", [](const nlohmann::json& fields) {
    auto behaviour = std::make_shared<RandomAnimationSelector>();
    behaviour->intName = fields.value("intName", std::string());
    // Without either bound the range is 0 up to 1, which can only give 0.
    behaviour->min = fields.value("min", 0);
    behaviour->max = fields.value("max", 1);
    return behaviour;
  });
}
