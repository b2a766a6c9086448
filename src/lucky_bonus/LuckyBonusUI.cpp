/*
 * Drives the menu button's countdown and opens the mini game's panel. Start hides the button below
 * the unlock level; otherwise UpdateTimer redraws the time left once a second and, when the window
 * has passed, asks LuckyBonusManager for a new one and goes on with its end. A tap goes through
 * OpenLuckyBonus_Panel to the static OpenPanel, which the menu's link can call as well.
 */
#include "lucky_bonus/LuckyBonusUI.h"

#include "lucky_bonus/LuckyBonusManager.h"
#include "lucky_bonus/Panel_LuckyBonus.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

#include <fmt/format.h>

void LuckyBonusUI::Start() {
  LuckyBonusManager* bonus = ServiceLocator::FindOrLog<LuckyBonusManager>();
  // Open level 21 gives 22 <= 22 and stays hidden; open level 22 gives 23 and shows.
  if (bonus == nullptr || EventBroker::CallReturnOpenLevel() + 1 <= unlockOpenLevel) {
    gameObject().SetActive(false);
    return;
  }
  const engine::DateTime end = bonus->GetFinishDate();
  StartRoutine([this, end] { return UpdateTimer(end); });
}

std::string LuckyBonusUI::TimerText(int64_t secondsLeft) {
  if (secondsLeft < 0) secondsLeft = 0;
  return fmt::format("{:02d}:{:02d}:{:02d}", secondsLeft % 60, (secondsLeft / 60) % 60, (secondsLeft / 3600) % 24);
}

engine::Routine LuckyBonusUI::UpdateTimer(engine::DateTime endTime) {
  while (true) {
    const engine::DateTime now = engine::Clock::Get().LocalNow();
    if (endTime >= now) {
      if (engine::Text* text = timerText.Get()) text->SetText(TimerText(static_cast<int64_t>(endTime.SecondsSince(now))));
      co_await engine::WaitForSecondsRealtime(1);
      continue;
    }
    LuckyBonusManager* bonus = ServiceLocator::FindOrLog<LuckyBonusManager>();
    if (bonus == nullptr) co_return;
    bonus->Renew(now);
    endTime = bonus->GetFinishDate();
    if (endTime < now) endTime = now.AddHours(bonus->miniGameEventDays());  // the save refused the new end
  }
}

void LuckyBonusUI::OpenLuckyBonus_Panel() {
  EventBroker::CallPlaySound("CLICK-2");
  OpenPanel();
}

bool LuckyBonusUI::OpenPanel() {
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  Panel_LuckyBonus* panel = coordinator != nullptr ? coordinator->OpenPanel<Panel_LuckyBonus>() : nullptr;
  if (panel == nullptr) {
    engine::Log::Warning("lucky bonus: the panel could not be opened");
    return false;
  }
  // SetupPanel starts the countdown and the board of the panel just opened.
  panel->SetupPanel();
  return true;
}
