#include "puzzle/states/TransitionState.h"

#include "puzzle/states/LevelStateManager.h"

void TransitionState::StateEnter(LevelStateManager&) {}

void TransitionState::StateUpdate(LevelStateManager& manager) {
  if (manager.movingCars.empty()) manager.GoToState(&manager.MovementCheckState, nullptr);
}

void TransitionState::StateExit(LevelStateManager& manager) {
  // The list keeps its entries; switching a mask off twice is harmless.
  for (const engine::ObjectHandle& mask : manager.activeMask)
    if (engine::Object* object = mask.Get()) object->SetActive(false);
}
