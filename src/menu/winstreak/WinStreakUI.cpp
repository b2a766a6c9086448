/*
 * Drives the menu badge: Start either hides it or starts the countdown, which calls Refresh when
 * the window changes. A tap clears the notification, refreshes the badge and opens the information
 * popup, whose SetUp must be called after opening to fill it.
 */
#include "menu/winstreak/WinStreakUI.h"

#include "menu/WinStreakManager.h"
#include "menu/winstreak/Popup_WinStreak.h"
#include "menu/winstreak/WinStreakDisplay.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/services/ServiceLocator.h"

void WinStreakUI::Start() {
  winStreakManager = ServiceLocator::FindOrLog<WinStreakManager>();
  // With an unlock level of 50, an open value of 49 passes because 49 + 1 is not below 50, while
  // 48 hides the badge.
  if (winStreakManager == nullptr || EventBroker::CallReturnOpenLevel() + 1 < winStreakManager->unlockAtLevel()) {
    gameObject().SetActive(false);
    return;
  }
  countdown_ = StartRoutine([this] {
    return WinStreakDisplay::Countdown(*winStreakManager, timerText, winStreakManager->GetFinishDate(), [this] { Refresh(); });
  });
  Refresh();
}

void WinStreakUI::Refresh() {
  if (winStreakManager == nullptr) return;
  if (engine::Text* counter = streakCounter.Get()) counter->SetText(std::to_string(winStreakManager->GetCurrentStreak()));
  if (engine::Object* mark = exclamationMark.Get()) mark->SetActive(winStreakManager->mustGetNotified());
}

void WinStreakUI::OpenPanel() {
  EventBroker::CallPlaySound("CLICK-2");
  // Cleared before Refresh, which reads this flag to set the mark.
  if (winStreakManager != nullptr) winStreakManager->SetMustGetNotified(false);
  Refresh();
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  if (Popup_WinStreak* popup = screens->OpenPopup<Popup_WinStreak>()) popup->SetUp();
}
