/*
 * Measures wins inside a timed event by saving the streak's value at the start of the window and
 * subtracting it later. The finish date, start number and notice flag live in the save file.
 */
#include "menu/WinStreakManager.h"

#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

WinStreakManager::WinStreakManager() : statMnager(ServiceLocator::Find<StatManager>()) {}

engine::DateTime WinStreakManager::GetFinishDate() {
  engine::SaveRead<engine::DateTime> end = engine::Storage::Save().GetDate(winStreakFinishDateKey());
  // An unreadable or missing date becomes the minimum date.
  return end.ok() ? end.value : MinimumDate();
}

void WinStreakManager::SetUpNewStreakEvent(engine::DateTime now) {
  engine::SaveFile& save = engine::Storage::Save();
  bool ok = save.SetDate(winStreakFinishDateKey(), now.AddDays(streakEventDays()));
  // The write stands left of && so that it runs even when saving the date failed.
  ok = save.SetInt(winStreakStartNumberKey(), statMnager.GetStreak(WinStreakStats::WinsForWinStreak)) && ok;
  if (!ok) engine::Log::Error("data save/load error");
  SetMustGetNotified(true);
}

int WinStreakManager::GetCurrentStreak() {
  engine::SaveFile& save = engine::Storage::Save();
  int start = save.GetInt(winStreakStartNumberKey()).valueOr(0);
  int streak = statMnager.GetStreak(WinStreakStats::WinsForWinStreak);
  // A start of 4 and a streak of 7 give 3. If the streak has since restarted at 0, it is below 4,
  // so 0 becomes the new start.
  if (streak >= start) return streak - start;
  // The streak was restarted after the window began: later wins count from 0.
  if (!save.SetInt(winStreakStartNumberKey(), streak)) engine::Log::Error("data save/load error");
  return 0;
}

int WinStreakManager::GetMaxStreak() { return statMnager.GetStreakRecord(WinStreakStats::WinsForWinStreak); }

bool WinStreakManager::mustGetNotified() const {
  return engine::Storage::Save().GetBool(winStreakNotif()).valueOr(true);
}

void WinStreakManager::SetMustGetNotified(bool value) {
  if (!engine::Storage::Save().SetBool(winStreakNotif(), value)) engine::Log::Error("data save/load error");
}
