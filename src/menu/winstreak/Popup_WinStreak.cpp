/*
 * Fills the information popup with the level, the streak display and a countdown that refills the
 * display at a window change. The play button may request the open level's data and then closes
 * the popup, and closed_ keeps a second tap from doing either again.
 */
#include "menu/winstreak/Popup_WinStreak.h"

#include "menu/WinStreakManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"
#include "engine/ui/TextFormat.h"

void Popup_WinStreak::SetUp() {
  const int open = EventBroker::CallReturnOpenLevel();
  const GameSceneManager* scenes = GameSceneManager::Instance();
  // Without a scene manager the mirror equals open, so the label shows open + 1. With open 10 and
  // a mirror of 9 it shows 12.
  const int mirrored = scenes != nullptr ? scenes->currentOpenLevel : open;
  if (engine::Text* label = levelText.Get())
    label->SetText("مرحله " + engine::TextFormat::Number(open + (open > mirrored ? 2 : 1), true));
  winStreakManager = ServiceLocator::FindOrLog<WinStreakManager>();
  if (winStreakManager == nullptr) return;
  Fill();
  StopRoutine(countdown_);
  countdown_ = StartRoutine([this] {
    return WinStreakDisplay::Countdown(*winStreakManager, timerText, winStreakManager->GetFinishDate(), [this] { Fill(); });
  });
}

void Popup_WinStreak::Fill() {
  if (winStreakManager != nullptr)
    WinStreakDisplay::FillThreeStep(winStreakManager->GetCurrentStreak(), rewardCounter, slider, progressSections);
}

void Popup_WinStreak::OpenLevel() {
  if (closed_) return;
  EventBroker::CallPlaySound("CLICK-2");
  const int open = EventBroker::CallReturnOpenLevel();
  const GameSceneManager* scenes = GameSceneManager::Instance();
  // The request below goes out only when the scene flow agrees with the open level; the popup
  // closes either way.
  const int mirrored = scenes != nullptr ? scenes->currentOpenLevel : -1;
  engine::Log::Info("win streak: open level {} (scene flow {})", open, mirrored);
  if (mirrored == open) EventBroker::CallRequestLevelData(open);
  Close();
}

void Popup_WinStreak::Close() {
  if (closed_) return;
  closed_ = true;
  EventBroker::CallPlaySound("CLICK-1");
  Popup::Close();
}
