#include "puzzle/states/WaitForInputState.h"

#include "puzzle/states/LevelStateManager.h"

void WaitForInputState::StateEnter(LevelStateManager&) {}

void WaitForInputState::StateUpdate(LevelStateManager& manager) {
  if (!manager.pauseList.empty()) return;
  GetInput(manager);
}

void WaitForInputState::StateExit(LevelStateManager&) {}

void WaitForInputState::UIShowNewCar(LevelStateManager&) {}

void WaitForInputState::UIShowFinishPanel(LevelStateManager&) {}

void WaitForInputState::GetInput(LevelStateManager&) {}
