#pragma once
// The wait state of a tutorial level: the same turn start, then the current tutorial step is
// shown; while a step points at something only its marked start points take taps. The level
// screen clears the level's tutorial flag after the last step, and the level goes on with the
// normal wait state.

#include "puzzle/states/WaitForInputState.h"

class TutorialWaitForInputState : public WaitForInputState {
 public:
  // The turn start, then, if this state is still current, the level screen shows the step.
  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;
  void GetInput(LevelStateManager& manager) override;
};
