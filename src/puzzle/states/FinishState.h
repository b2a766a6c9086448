#pragma once
// The end of a level, with its result set by whoever enters it just before the switch. The
// handling of a win and a loss comes with the level finish; the manager reads the result when the
// app quits (a level left in any way but won costs a heart).

#include "puzzle/states/BaseState.h"

class FinishState : public BaseState {
 public:
  enum class FinishStates : int { Win = 0, Lose = 1 };

  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  FinishStates finishState = FinishStates::Win;
};
