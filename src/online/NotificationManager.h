#pragma once
// The planner of local reminder notifications, a run-long service of the registry.
//
// For now it only takes the hearts-full reminder request and plans nothing: the full planner
// (channels, permission, the 3-day, 7-day and hearts-full reminders) comes with the online
// services.

#include "foundation/services/IService.h"

class NotificationManager : public IService {
 public:
  // Plans the hearts-full reminder again, for when the hearts are full.
  virtual void CheckEnergyNotification();
};
