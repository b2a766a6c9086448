#pragma once
// The main menu's Lucky Bonus button: from open level 22 on (the player's level 23) it shows the
// time left in the event window and opens the mini game when tapped; before that it stays
// hidden for the life of the menu. When the window has ended (or none was ever opened) its
// countdown opens a new one of 24 hours at mission 0.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/DateTime.h"
#include "engine/ui/Text.h"

#include <string>

class LuckyBonusUI : public engine::Component {
 public:
  static constexpr int unlockOpenLevel = 22;

  engine::Handle<engine::Text> timerText;

  // The routine of the countdown: hours, minutes and seconds left, two digits each, in reading order.
  engine::Routine UpdateTimer(engine::DateTime endTime);
  // Bound to the button.
  void OpenLuckyBonus_Panel();
  // Opens a fresh panel through the screen coordinator and sets it up; false when it cannot.
  static bool OpenPanel();
  // "07:03:05" for 5 h 3 min 7 s; whole days are left out.
  static std::string TimerText(int64_t secondsLeft);

 protected:
  void Start() override;
};
