/*
 * Derives streaks from a running total and a saved baseline, so ending a streak moves the baseline
 * and leaves the total alone. The enum overloads turn the value into its name and share the text
 * versions' keys. A failed write is logged and not reported to the caller.
 */
#include "menu/StatManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

int StatManager::Read(const std::string& key) { return engine::Storage::Save().GetInt(key).valueOr(0); }

void StatManager::Write(const std::string& key, int value) {
  if (!engine::Storage::Save().SetInt(key, value)) engine::Log::Error("data save/load error");
}

void StatManager::AddStat(WinStreakStats statType, int amount) { AddStat(Ulvren::EnumToText(statType), amount); }
int StatManager::LoadStat(WinStreakStats statType) { return LoadStat(Ulvren::EnumToText(statType)); }
int StatManager::GetStreak(WinStreakStats statType) { return GetStreak(Ulvren::EnumToText(statType)); }
int StatManager::GetStreakRecord(WinStreakStats statType) { return GetStreakRecord(Ulvren::EnumToText(statType)); }
void StatManager::StartStreak(WinStreakStats statType) { StartStreak(Ulvren::EnumToText(statType)); }

void StatManager::AddStat(const std::string& stat, int amount) {
  int total = LoadStat(stat) + amount;
  Write(statKey + stat, total);
  engine::Log::Info("stat {}: total {}", stat, total);
}

int StatManager::LoadStat(const std::string& stat) { return Read(statKey + stat); }

// With a total of 12 and a baseline of 9 the streak is 3.
int StatManager::GetStreak(const std::string& stat) { return LoadStat(stat) - Read(streakKey + stat); }

int StatManager::GetStreakRecord(const std::string& stat) {
  int record = Read(streakRecordKey + stat);
  int streak = GetStreak(stat);
  if (record < streak) {
    Write(streakRecordKey + stat, streak);
    record = streak;
  }
  engine::Log::Info("stat {}: best streak {}", stat, record);
  return record;
}

void StatManager::StartStreak(const std::string& stat) {
  int streak = GetStreak(stat);
  // The record has to be brought up to date before the baseline moves, because afterwards the
  // streak reads 0.
  if (GetStreakRecord(stat) < streak) Write(streakRecordKey + stat, streak);
  Write(streakKey + stat, LoadStat(stat));
  engine::Log::Info("stat {}: streak of {} ended, a new one begins", stat, streak);
}
