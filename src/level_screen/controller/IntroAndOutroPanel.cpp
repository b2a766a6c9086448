/*
 * Turns the ribbon clips' events into label texts and calls on the event bus. Awake ties the event
 * names to the methods; the text methods share SetInfo, while the others pass control to the bus
 * or to the offer popup. No step starts the next one here, so their order is set by the clips.
 * Level and scene state is looked up again on each event and not kept.
 */
#include "level_screen/controller/IntroAndOutroPanel.h"

#include "level_screen/rescue/Popup_3thAttempt.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"

void IntroAndOutroPanel::Awake() {
  RegisterAnimationEvent("SetPanelInfoAtStart", [this] { SetPanelInfoAtStart(); });
  RegisterAnimationEvent("ShowThirdAttemptPanel", [this] { ShowThirdAttemptPanel(); });
  RegisterAnimationEvent("SetPanelInfoOnWin", [this] { SetPanelInfoOnWin(); });
  RegisterAnimationEvent("ShowCarToScoreAnimation", [this] { ShowCarToScoreAnimation(); });
  RegisterAnimationEvent("SetPanelInfoOnLose", [this] { SetPanelInfoOnLose(); });
  RegisterAnimationEvent("ShowLosePanel", [this] { ShowLosePanel(); });
}

// The member pointer `one` picks which text of the entry is used, so a single lookup serves start,
// win and loss.
void IntroAndOutroPanel::SetInfo(const char* two, std::string LevelObjectiveInfo::*one) {
  engine::Text* info = infoText.Get();
  const LevelStateManager* level = LevelStateManager::Instance();
  if (info == nullptr || level == nullptr) return;
  if (level->numberOfSecondObjectives != 0) {
    info->SetText(two);
    return;
  }
  // The objective's enum value is the index, so the list must keep the enum's order. With three
  // entries, kind 3 clears the line instead of reading past the end.
  const size_t kind = static_cast<size_t>(level->currentLevelObjective);
  info->SetText(kind < levelObjectiveInfo.size() ? levelObjectiveInfo[kind].*one : std::string());
}

void IntroAndOutroPanel::SetPanelInfoAtStart() { SetInfo("اهداف رو کامل کن", &LevelObjectiveInfo::start); }

void IntroAndOutroPanel::SetPanelInfoOnWin() {
  SetInfo("اهداف رو کامل کردی", &LevelObjectiveInfo::endWin);
  if (engine::Text* title = titleText.Get()) title->SetText("مرحله کامل شد");
}

void IntroAndOutroPanel::SetPanelInfoOnLose() {
  SetInfo("اهداف کامل نشد", &LevelObjectiveInfo::endLose);
  if (engine::Text* title = titleText.Get()) title->SetText("مرحله کامل نشد");
}

void IntroAndOutroPanel::ShowCarToScoreAnimation() { EventBroker::CallPlayCarToScoreAnimation(); }

void IntroAndOutroPanel::ShowLosePanel() {
  const LevelStateManager* level = LevelStateManager::Instance();
  // Without a level or its settings the lose panel is still called for, with None as the action.
  const Ulvren::LevelDoneAction action =
      level != nullptr && level->currentLevelSetting ? level->currentLevelSetting->doneAction : Ulvren::LevelDoneAction::None;
  EventBroker::CallWinOrLosePanels(false, action);
}

void IntroAndOutroPanel::ShowThirdAttemptPanel() {
  const GameSceneManager* scenes = GameSceneManager::Instance();
  const int number = (scenes != nullptr ? scenes->currentLevel : 0) + 1;
  // Only a count of exactly 2 opens the offer; 1 or 3 does not.
  if (EventBroker::CallGetLevelLoseCount(number) == 2) OpenThirdAttemptOffer();
}

void IntroAndOutroPanel::OpenThirdAttemptOffer() { Popup_3thAttempt::OpenAtThirdAttempt(); }
