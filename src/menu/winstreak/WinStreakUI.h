#pragma once
// The win-streak badge of the main menu: the streak counter, a notification mark until the
// player taps it in the running window, and the countdown to the window's end. Hidden until the
// level numbered 50 is open.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"
#include "engine/ui/Text.h"

class WinStreakManager;

class WinStreakUI : public engine::Component {
 public:
  engine::Handle<engine::Text> timerText, streakCounter;
  engine::ObjectHandle exclamationMark;
  WinStreakManager* winStreakManager = nullptr;

  // The badge's button.
  void OpenPanel();
  void Refresh();

 protected:
  void Start() override;

 private:
  engine::RoutineHandle countdown_;
};
