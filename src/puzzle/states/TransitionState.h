#pragma once
// Waits while cars, trains or the roller move, then hands the turn back to the movement sweep.
// Leaving it switches off the edge masks that cars leaving the board switched on.

#include "puzzle/states/BaseState.h"

class TransitionState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  // Back to the sweep once LevelStateManager::movingCars is empty.
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;
};
