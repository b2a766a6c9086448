#include "puzzle/states/WaitForInputState.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

void WaitForInputState::StateEnter(LevelStateManager& manager) {
  // Board objects that act once a turn; the roller only after a tap was taken.
  if (manager.timesInWaitForInputEnter == 0) EventBroker::CallOnRollerCarMove();
  EventBroker::CallOnHelipadCheck();
  EventBroker::CallOnOnAccidentCheck();
  EventBroker::CallOnTrainMovementCheck();
  EventBroker::CallOnConstructionWorkerMovementCheck(BoardDirection::Down);
  EventBroker::CallOnConstructionWorkerMovementStart(BoardDirection::Down);
  ++manager.timesInWaitForInputEnter;

  manager.ShowBackground();

  // The car queue: refilled when it ran dry; with no colour left a clear-the-board level is won,
  // any other level takes a random colour of its own.
  if (!manager.availableCarsList.empty()) {
    if (manager.tempCarList.empty()) {
      if (manager.shuffleCarList)
        manager.tempCarList = manager.ShuffleList(manager.availableCarsList);
      else
        manager.tempCarList.assign(manager.availableCarsList.rbegin(), manager.availableCarsList.rend());
    }
  } else if (manager.currentLevelObjective == Ulvren::LevelData::Objective::ClearTheBoard) {
    manager.finishState.finishState = FinishState::FinishStates::Win;
    manager.GoToState(&manager.finishState, nullptr);
  } else if (!manager.carsList.empty()) {
    manager.availableCarsList.push_back(manager.ShuffleList(manager.carsList).front());
    manager.tempCarList.push_back(manager.availableCarsList.front());
  }

  // Praise for matches chained in the last turn.
  const int chained = manager.numberOfconsecutiveMatches;
  if (chained == 2) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::KhoobBood);
    EventBroker::CallPlaySoundGroup("KOOBBOOD-GROUP");
  } else if (chained == 3) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::Afarin);
    EventBroker::CallPlaySoundGroup("AFFARIN-GROUP");
  } else if (chained > 3) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::DametGarm);
    EventBroker::CallPlaySoundGroup("DAMETGARM-GROUP");
  }
  manager.numberOfconsecutiveMatches = 0;

  UIShowFinishPanel(manager);
  if (manager.currentState == this) UIShowNewCar(manager);

  manager.numberOfCarGroupsMatched = 0;
  manager.numberOfCarsMovedOut = 0;
  manager.numberOfCarsDestroyed = 0;
}

void WaitForInputState::StateUpdate(LevelStateManager& manager) {
  if (!manager.pauseList.empty()) return;
  GetInput(manager);
}

void WaitForInputState::StateExit(LevelStateManager&) {}

void WaitForInputState::UIShowNewCar(LevelStateManager&) {}

void WaitForInputState::UIShowFinishPanel(LevelStateManager& manager) {
  if (manager.currentState != this) return;
  const bool objectivesOpen = manager.numberOfCompletedObjectives < manager.numberOfObjectives ||
                              manager.numberOfCompletedSecondObjectives < manager.numberOfSecondObjectives;
  if (objectivesOpen && manager.carLimit > 0) {
    EventBroker::CallOnSmogCheck();
    return;
  }
  // Objectives done win whatever moves are left; open ones with no move left lose.
  manager.finishState.finishState = objectivesOpen ? FinishState::FinishStates::Lose : FinishState::FinishStates::Win;
  manager.GoToState(&manager.finishState, nullptr);
  EventBroker::CallOnSmogCheck();
}

void WaitForInputState::GetInput(LevelStateManager&) {}
