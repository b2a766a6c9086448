#pragma once
// The win-streak event's information popup: the level to play next, the countdown to the
// window's end, the three-step display with its reward, and a play button that opens the open
// level's popup.

#include "menu/winstreak/WinStreakDisplay.h"

#include "foundation/navigation/Popup.h"

#include <vector>

class Popup_WinStreak : public Popup {
 public:
  WinStreakManager* winStreakManager = nullptr;
  std::vector<WinStreakProgressData> progressSections;
  engine::Handle<engine::Slider> slider;
  engine::Handle<engine::Text> timerText, levelText, rewardCounter;

  void SetUp();
  void OpenLevel();
  void Close() override;

 private:
  void Fill();
  engine::RoutineHandle countdown_;
  bool closed_ = false;
};
