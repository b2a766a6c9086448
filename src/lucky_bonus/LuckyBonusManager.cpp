#include "lucky_bonus/LuckyBonusManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

LuckyBonusManager::LuckyBonusManager() : _maxLevel(18) {}

int LuckyBonusManager::MissionNumber() const { return engine::Storage::Save().GetInt(s_luckyBonusMission).valueOr(0); }

void LuckyBonusManager::SetMissionNumber(int value) {
  if (!engine::Storage::Save().SetInt(s_luckyBonusMission, value)) engine::Log::Error("data save/load error");
}

bool LuckyBonusManager::IsReachedLastLevel() const { return MissionNumber() >= _maxLevel; }

void LuckyBonusManager::ResetMission() { SetMissionNumber(0); }

engine::DateTime LuckyBonusManager::GetFinishDate() const {
  engine::SaveRead<engine::DateTime> end = engine::Storage::Save().GetDate(miniGameFinishDateKey());
  return end.ok() ? end.value : MinimumDate();
}

void LuckyBonusManager::SetUpNewStreakEvent(engine::DateTime now) {
  if (!engine::Storage::Save().SetDate(miniGameFinishDateKey(), now.AddHours(miniGameEventDays())))
    engine::Log::Error("data save/load error");
}

bool LuckyBonusManager::RenewIfEnded(engine::DateTime now) {
  if (GetFinishDate() >= now) return false;
  SetUpNewStreakEvent(now);
  SetMissionNumber(0);
  return true;
}
