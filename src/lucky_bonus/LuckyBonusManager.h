#pragma once
// The Lucky Bonus mini game's run-long service: the mission number (missions done in the current
// cycle of 18) and the end of the current 24-hour window on the device's local clock.
//
// Save keys, read and written on every use:
//   "LUCKY_BONUS_MISSION"        int, missing: 0
//   "MINI-GAME-FINISH-DATE-KEY"  local date and time, missing: the minimum date (a window that
//                                ended long ago)
// Making the service changes nothing saved: the menu button's and the panel's countdowns renew
// an ended window when they first run.

#include "foundation/services/IService.h"

#include "engine/time/DateTime.h"

#include <string_view>

class LuckyBonusManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "LuckyBonusManager";
  static constexpr const char* s_luckyBonusMission = "LUCKY_BONUS_MISSION";
  static constexpr int DefaultTimerValueMinutes = 1440;

  LuckyBonusManager();

  int miniGameEventDays() const { return 24; }  // hours, despite the name
  int unlockAtLevel() const { return 22; }
  const char* miniGameFinishDateKey() const { return "MINI-GAME-FINISH-DATE-KEY"; }

  virtual int MissionNumber() const;
  virtual void SetMissionNumber(int value);
  // The stored mission number has reached the last mission.
  virtual bool IsReachedLastLevel() const;
  virtual void ResetMission();
  // The end of the current window; the minimum date when none was ever opened.
  virtual engine::DateTime GetFinishDate() const;
  // Begins a window at `now` that ends 24 hours later.
  virtual void SetUpNewStreakEvent(engine::DateTime now);

  // What a countdown does when it finds the window ended at `now` (its end before now): a new
  // window from now, and the cycle back to mission 0. False when the window still runs.
  bool RenewIfEnded(engine::DateTime now);

  static engine::DateTime MinimumDate() { return engine::DateTime::Utc(1, 1, 1); }

 private:
  int _maxLevel = 0;
};
