/*
 * Runs the confirmation popup: SetUp stores the two callbacks, fills the streak display and starts
 * a countdown that refills it when the window changes. Confirming closes the popup and then runs
 * its callback, cancelling runs its callback first and then closes, and closed_ turns both buttons
 * into no-ops once Close has run.
 */
#include "menu/winstreak/Popup_AreYouSure.h"

#include "menu/WinStreakManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/services/ServiceLocator.h"

void Popup_AreYouSure::SetUp(std::function<void()> confirm, std::function<void()> close) {
  oncomplete = std::move(confirm);
  onClose = std::move(close);
  winStreakManager = ServiceLocator::FindOrLog<WinStreakManager>();
  if (winStreakManager == nullptr) return;
  Fill();
  StopRoutine(countdown_);
  countdown_ = StartRoutine([this] {
    return WinStreakDisplay::Countdown(*winStreakManager, timerText, winStreakManager->GetFinishDate(), [this] { Fill(); });
  });
}

void Popup_AreYouSure::Fill() {
  if (winStreakManager != nullptr)
    WinStreakDisplay::FillThreeStep(winStreakManager->GetCurrentStreak(), rewardCounter, slider, progressSections);
}

void Popup_AreYouSure::ClosePanel() {
  if (closed_) return;
  EventBroker::CallPlaySound("CLICK-2");
  // Copied to a local so that the callback can still run after Close, whatever closing does to
  // this popup.
  std::function<void()> carryOn = oncomplete;
  Close();
  if (carryOn) carryOn();
}

void Popup_AreYouSure::CloseButton() {
  if (closed_) return;
  std::function<void()> back = onClose;
  if (back) back();
  Close();
}

void Popup_AreYouSure::OpenRetryPanel() { EventBroker::CallPlaySound("CLICK-2"); }

void Popup_AreYouSure::Close() {
  if (closed_) return;
  closed_ = true;
  EventBroker::CallPlaySound("CLICK-1");
  Popup::Close();
}
