#pragma once
// A state behaviour that sets an animator's integer parameter to a random whole number from `min`
// up to, not including, `max` when its state is entered.
//
// In a controller: {"type": "RandomAnimationSelector", "intName": "Idle", "min": 0, "max": 3}

#include "engine/animation/AnimatorStateBehaviour.h"

#include <string>

class RandomAnimationSelector : public engine::AnimatorStateBehaviour {
 public:
  std::string intName;
  int min = 0;
  int max = 1;

  void OnStateEnter(engine::Animator& animator) override;

  static void Register();
};
