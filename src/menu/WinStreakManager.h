#pragma once
// The weekly win-streak event on the stat WinsForWinStreak: a window of 7 days on the device's
// local clock, the streak counted from the window's start, the best streak ever, and the flag
// that puts a mark on the menu's badge. Wins count from the level numbered 50 on.
//
// Save keys:
//   "WIN-STREAK-FINISH-DATE-KEY"  the window's end, local date and time (missing: the minimum
//                                 date, a window that ended long ago)
//   "WIN-STREAK-START-NUMBER"     the stat's streak when the window began (missing: 0)
//   "WIN-STREAK-NOTIF"            the badge shows its mark (missing: true)
// Nothing is held in memory but the StatManager it was made with. A run-long service, made after
// StatManager is registered.

#include "menu/StatManager.h"

#include "foundation/services/IService.h"

#include "engine/time/DateTime.h"

class WinStreakManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "WinStreakManager";

  // Finds StatManager in the service registry (which throws when it is not registered).
  WinStreakManager();

  // The level number (counted from 1) from which wins count and the event is shown.
  virtual int unlockAtLevel() const { return 50; }
  virtual int streakEventDays() const { return 7; }
  virtual const char* winStreakFinishDateKey() const { return "WIN-STREAK-FINISH-DATE-KEY"; }
  virtual const char* winStreakStartNumberKey() const { return "WIN-STREAK-START-NUMBER"; }
  virtual const char* winStreakNotif() const { return "WIN-STREAK-NOTIF"; }

  // The end of the current window; the minimum date when none was ever opened.
  virtual engine::DateTime GetFinishDate();
  // Begins a new window at `now`: it ends 7 days later, the event's streak starts at 0 and the
  // badge gets its mark.
  virtual void SetUpNewStreakEvent(engine::DateTime now);
  // The event's streak: the stat's streak since the window began, never below 0.
  virtual int GetCurrentStreak();
  // The best streak of the stat over all time.
  virtual int GetMaxStreak();
  virtual bool mustGetNotified() const;
  virtual void SetMustGetNotified(bool value);

  // The date a missing end reads as.
  static engine::DateTime MinimumDate() { return engine::DateTime::Utc(1, 1, 1); }

  StatManager& statMnager;
};
