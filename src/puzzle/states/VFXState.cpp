/*
 * Holds no state itself: every update polls activeVFX, so the turn resumes only after that list
 * has been emptied.
 */
#include "puzzle/states/VFXState.h"

#include "puzzle/states/LevelStateManager.h"

void VFXState::StateEnter(LevelStateManager&) {}

void VFXState::StateUpdate(LevelStateManager& manager) {
  if (!manager.activeVFX.empty()) return;
  BaseState* next = manager.nextState;
  if (next == nullptr) next = manager.WaitStateOfLevelType();
  manager.GoToState(next, nullptr);
}

void VFXState::StateExit(LevelStateManager&) {}
