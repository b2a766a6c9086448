/*
 * Sets up the level's opening display and then passes control on. Entry works out the background
 * step before showing the first picture, because ShowBackground reads it, and resets the counters
 * on screen.
 */
#include "puzzle/states/LoadLevelState.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include <string>

void LoadLevelState::StateEnter(LevelStateManager& manager) {
  const int backgrounds = static_cast<int>(manager.levelBackground.size());
  // The first picture stands for nothing done and the last for everything done, so 5 pictures and
  // 8 objectives give 4 / 8 = 0.5. Without objectives the step is 0, which avoids a division by
  // zero.
  manager.backgroundIndex = manager.numberOfObjectives > 0
                                ? static_cast<float>(backgrounds - 1) / static_cast<float>(manager.numberOfObjectives)
                                : 0.0f;
  manager.ShowBackground();
  manager.rewardListIndex = 0;
  EventBroker::CallSetNextCarMoveNumber(std::to_string(manager.carLimit));
  EventBroker::CallOnChangeNumber(Ulvren::numbersID::numberOfObjectives, manager.numberOfObjectives);
  EventBroker::CallSetScore(manager.maxScore, 0);
  EventBroker::CallSetNextCarMove(PlayableCarType::none);
  manager.SetNumberOfMoves(0);
}

void LoadLevelState::StateUpdate(LevelStateManager& manager) {
  // A level whose board could not be built never starts its turn loop.
  if (manager.currentLevelSetting == nullptr) return;
  // No state is named for afterwards, so the effects wait goes on to the wait state of the level
  // type.
  manager.GoToState(&manager.vfxState, nullptr);
}

void LoadLevelState::StateExit(LevelStateManager& manager) {
  if (manager.numberOfSecondObjectives != 0)
    EventBroker::CallSetlevelObjective(manager.numberOfObjectives, manager.numberOfCompletedObjectives, 2,
                                       manager.numberOfSecondObjectives, manager.numberOfCompletedSecondObjectives);
  else
    EventBroker::CallSetlevelObjective(manager.numberOfObjectives, manager.numberOfCompletedObjectives, 1, 0, 0);
}
