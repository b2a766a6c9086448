#pragma once
// The state a level is in while it is being built. The builder's hand-over runs its exit and then
// its entry; its first update hands the level to the effects wait, which holds the turn loop
// until the intro is over. A level without a built board stays here.

#include "puzzle/states/BaseState.h"

class LoadLevelState : public BaseState {
 public:
  // Background, moves, score bar, empty next-car box and an empty garage meter.
  void StateEnter(LevelStateManager& manager) override;
  // Switches to the effects wait once the builder has handed the level over.
  void StateUpdate(LevelStateManager& manager) override;
  // Shows the objectives.
  void StateExit(LevelStateManager& manager) override;
};
