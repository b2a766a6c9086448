#include "menu/StatManager.h"

#include "engine/Log.h"

void StatManager::StartStreak(WinStreakStats statType) {
  engine::Log::Info("StatManager: no statistics are kept yet; streak {} not restarted", static_cast<int>(statType));
}
