#include "puzzle/states/TutorialWaitForInputState.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

void TutorialWaitForInputState::StateEnter(LevelStateManager& manager) {
  WaitForInputState::StateEnter(manager);
  // The turn start may have finished the level or left for a garage reward.
  if (manager.currentState == this) EventBroker::CallApplyTutorialSettings();
}

void TutorialWaitForInputState::StateUpdate(LevelStateManager& manager) { WaitForInputState::StateUpdate(manager); }

void TutorialWaitForInputState::StateExit(LevelStateManager& manager) { WaitForInputState::StateExit(manager); }

void TutorialWaitForInputState::GetInput(LevelStateManager&) {}
