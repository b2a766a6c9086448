#pragma once
// The confirmation the level screen asks for before the player restarts, gives up or loses a
// level while a win streak is at stake: the streak's countdown and its three-step display, a
// confirm button that carries on with the action (oncomplete) and a cancel button (onClose, which
// may be empty). Confirming does not end the streak by itself: the restart or give-up that
// follows ends it when it actually runs, so cancelling that later step keeps the streak.

#include "menu/winstreak/WinStreakDisplay.h"

#include "foundation/navigation/Popup.h"

#include <functional>
#include <vector>

class Popup_AreYouSure : public Popup {
 public:
  WinStreakManager* winStreakManager = nullptr;
  engine::Handle<engine::Text> timerText, rewardCounter;
  std::vector<WinStreakProgressData> progressSections;
  engine::Handle<engine::Slider> slider;
  std::function<void()> oncomplete;
  std::function<void()> onClose;

  void SetUp(std::function<void()> confirm, std::function<void()> close);
  // The confirm button.
  void ClosePanel();
  // The cancel button.
  void CloseButton();
  void OpenRetryPanel();
  void Close() override;

 private:
  void Fill();
  engine::RoutineHandle countdown_;
  bool closed_ = false;
};
