#pragma once
// A state behaviour that counts an animator's integer parameter down by one: once when its
// state is entered, or at every animator step while the state lasts. Counting up and counting
// at the state's end are not used by the game's clips and leave the parameter as it is.
//
// In a controller: {"type": "ChangeIntValue", "intValue": "NumberOfMoves", "useAt": "StateUpdate", "add": false}

#include "engine/animation/AnimatorStateBehaviour.h"

#include <string>

class ChangeIntValue : public engine::AnimatorStateBehaviour {
 public:
  enum class state : int { StateEnter = 0, StateUpdate = 1, StateExit = 2 };
  state useAt = state::StateEnter;
  std::string intValue;
  bool add = false;

  void OnStateEnter(engine::Animator& animator) override;
  void OnStateUpdate(engine::Animator& animator) override;

  // Makes the type known to controllers.
  static void Register();

 private:
  void Lower(engine::Animator& animator) const;
};
