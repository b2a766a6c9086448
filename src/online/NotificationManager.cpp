#include "online/NotificationManager.h"

#include "engine/Log.h"

void NotificationManager::CheckEnergyNotification() {
  engine::Log::Info("NotificationManager: no reminders are planned yet");
}
