#pragma once
// Named counters in the save file, and streaks measured on them: how often a stat was counted
// since its current streak began, and the best streak ever reached. The win streak runs on the
// stat WinsForWinStreak.
//
// Keys of a stat named N, each an int that reads as 0 when missing:
//   "STAT-" + N           the total, ever
//   "STREAK-" + N         the total when the current streak began
//   "STREAK-RECORD-" + N  the best streak
// Nothing is held in memory: every value is read again on each call. A run-long service.
//
// Every operation exists for a stat's text name and for a WinStreakStats value, which stands for
// its member's name.

#include "foundation/data/EnumText.h"
#include "foundation/services/IService.h"

#include <string>
#include <string_view>

enum class WinStreakStats { None = 0, WinsForWinStreak = 1 };

namespace Ulvren {
template <>
struct EnumNames<WinStreakStats> {
  static constexpr std::string_view type = "WinStreakStats";
  static constexpr std::array values{std::pair{WinStreakStats::None, std::string_view("None")},
                                     std::pair{WinStreakStats::WinsForWinStreak, std::string_view("WinsForWinStreak")}};
};
}  // namespace Ulvren

class StatManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "StatManager";

  const std::string statKey = "STAT-";
  const std::string streakKey = "STREAK-";
  const std::string streakRecordKey = "STREAK-RECORD-";
  const std::string streakStartKey = "STREAK-START-";

  StatManager() = default;

  // total += amount.
  virtual void AddStat(WinStreakStats statType, int amount);
  void AddStat(const std::string& stat, int amount);
  // The total.
  virtual int LoadStat(WinStreakStats statType);
  int LoadStat(const std::string& stat);
  // The total minus the streak's baseline.
  virtual int GetStreak(WinStreakStats statType);
  int GetStreak(const std::string& stat);
  // The best streak, raised (and saved) first to the current streak when that is larger.
  virtual int GetStreakRecord(WinStreakStats statType);
  int GetStreakRecord(const std::string& stat);
  // Ends the current streak, keeping it as the record when it is the best, and begins a new one
  // at 0. The total is never lowered.
  virtual void StartStreak(WinStreakStats statType);
  void StartStreak(const std::string& stat);

 private:
  static int Read(const std::string& key);
  static void Write(const std::string& key, int value);
};
