#pragma once
// The player's statistics, a run-long service of the registry; the win streak reads them.
//
// For now it only takes the streak restart and keeps nothing: the full service (saved counters,
// streaks and records) comes with the menu's win streak.

#include "foundation/services/IService.h"

// The statistics the game counts.
enum class WinStreakStats : int { None = 0, WinsForWinStreak = 1 };

class StatManager : public IService {
 public:
  // Restarts the streak of `statType` from 0, keeping a beaten record.
  virtual void StartStreak(WinStreakStats statType);
};
