#include "puzzle/states/FinishState.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"
#include "menu/StatManager.h"
#include "menu/WinStreakManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {

int CurrentLevelIndex() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->currentLevel : 0;
}

}  // namespace

FinishState::~FinishState() { EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win); }

std::string FinishState::LevelKeyText(int levelNumber) { return AnalyticsEventManager::LevelKey("", levelNumber); }

void FinishState::StateEnter(LevelStateManager&) {
  if (finishState == FinishStates::Lose) {
    timer = std::make_unique<SecondsTimer>();
    timer->TimerFinished.Connect([this] { Lose(); });
    timer->StartTimer(kLoseDelay);
    return;
  }
  // Subscribed once however often a win is entered.
  EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win);
  EventBroker::OnCarToScoreAnimationEnd.Subscribe(this, &FinishState::Win);
  EventBroker::CallShowLevelIntroAndOutro("Win");
}

void FinishState::StateUpdate(LevelStateManager&) {
  if (finishState == FinishStates::Lose && timer) timer->UpdateTimer();
}

void FinishState::StateExit(LevelStateManager&) {}

void FinishState::Win() {
  // Once per win, even when the conversion's end is raised again while this runs.
  EventBroker::OnCarToScoreAnimationEnd.Unsubscribe(this, &FinishState::Win);

  const LevelStateManager* level = LevelStateManager::Instance();
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int index = CurrentLevelIndex();
  const int number = index + 1;
  const std::string key = LevelKeyText(number);
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();

  if (analytics != nullptr) {
    analytics->SendProgressionFinish(true, number);
    const std::string doneEvent =
        level != nullptr && level->currentLevelSetting ? level->currentLevelSetting->levelDoneEvent : std::string();
    if (!doneEvent.empty()) {
      analytics->SendDesignEvent("newonboarding", "puzzle", doneEvent, "", "");
      analytics->TrackEvent(doneEvent);
    }
    analytics->TrackEvent("win_match_" + key);
    analytics->TrackEvent("tutorial_match_" + key);
  }

  // The newest level counts toward the win streak from the streak's first level on.
  if (number == EventBroker::CallReturnOpenLevel() + 1) {
    if (WinStreakManager* streak = ServiceLocator::FindOrLog<WinStreakManager>();
        streak != nullptr && streak->unlockAtLevel() < number + 1) {
      if (StatManager* stats = ServiceLocator::FindOrLog<StatManager>()) stats->AddStat(WinStreakStats::WinsForWinStreak, 1);
    }
  }

  const Ulvren::LevelDoneAction doneAction =
      level != nullptr && level->currentLevelSetting ? level->currentLevelSetting->doneAction : Ulvren::LevelDoneAction::None;
  EventBroker::CallWinOrLosePanels(true, doneAction);

  const int stars = std::clamp(EventBroker::CallGetScoreStars(), 0, 3);
  const int previous = static_cast<int>(EventBroker::CallReturnLevelCompilation(index));

  if (index == EventBroker::CallReturnOpenLevel()) {
    const int wrenches = level != nullptr ? level->garageCurrencyGain : 0;
    EventBroker::CallAddGarageCurrencyRequest(wrenches);
    if (GoldenReserveManager* reserve = ServiceLocator::FindOrLog<GoldenReserveManager>())
      reserve->AddCoin(level != nullptr ? level->goldReserverCoinGain : 3);
    if (analytics != nullptr)
      analytics->SendResourceEvent(true, AnalyticsEventManager::ResourceType::garageCurrency,
                                   static_cast<float>(wrenches), "WinningReward");
  }

  // Progress is written only when the stars improve; a win at 0 stars records nothing.
  if (previous < stars) {
    if (scenes != nullptr && scenes->currentOpenLevel == index) EventBroker::CallSetOpenLevelAtIndex(index + 1);
    EventBroker::CallSetDoneLevelAtIndex(index, static_cast<bus::Compilation>(stars));
  }

  EventBroker::CallSetLevelLoseCount(number, 0);
  EventBroker::CallSetLevelLoseWithHelpCount(number, 0);
}

void FinishState::Lose() {
  const int number = CurrentLevelIndex() + 1;
  const std::string key = LevelKeyText(number);
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    analytics->SendProgressionFinish(false, number);
    analytics->TrackEvent("lose_match_" + key);
  }

  EventBroker::CallShowNoMoreMovesPanel();

  int count = EventBroker::CallGetLevelLoseCount(number);
  const int helped = EventBroker::CallGetLevelLoseWithOutHelpCount(number);
  if (number == EventBroker::CallReturnOpenLevel() + 1) {
    EventBroker::CallSetLevelLoseWithHelpCount(number, helped + 1);
    ++count;
  }
  EventBroker::CallSetLevelLoseCount(number, count);

  EventBroker::CallPlaySound("NO-MORE-MOVES-BANNER");
}
