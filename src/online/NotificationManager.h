#pragma once
// Plans the game's local reminders: hearts full again, come back after three and after seven days
// without a start, the daily wheel ready, the free coins ready and the daily reward ready.
//
// For each kind it keeps, in the save file, the platform id of the notification it planned last
// (−1: the last one was received or cleared, nothing of the kind pending), so a new plan first
// cancels a pending one of its kind: each kind has at most one reminder planned at a time. Every
// id is read from and written to the save file on each use.
//
// A run-long service, made and registered first of all at start-up. Its notification service
// comes from the installed OnlinePlatform; without one nothing is planned (every status reads as
// unavailable).

#include "foundation/services/IService.h"

#include "engine/time/DateTime.h"
#include "engine/device/LocalNotifications.h"

#include <memory>
#include <string>

class NotificationManager : public IService {
 public:
  static constexpr std::string_view ServiceName = "NotificationManager";

  static constexpr const char* kGroupId = "Main";
  static constexpr const char* kChannelId = "channel_id";

  // Save keys of the stored ids.
  static constexpr const char* kEnergyKey = "ENERGY_NOTIFICATION";
  static constexpr const char* kDayOneKey = "DAY_1_NOTIFICATION";
  static constexpr const char* kDayThreeKey = "DAY_3_NOTIFICATION";
  static constexpr const char* kDaySevenKey = "DAY_7_NOTIFICATION";
  static constexpr const char* kDailySpinKey = "DAILYSPIN_NOTIFICATION";
  static constexpr const char* kDailyRewardKey = "DAILYREWARD_NOTIFICATION";
  static constexpr const char* kFreeCoinKey = "FREECOIN_NOTIFICATION";

  // Creates the missing id keys (0), initialises the notification service, registers the group
  // "Main" and the channel "channel_id", and listens for notifications received while the game runs.
  NotificationManager();
  ~NotificationManager() override;
  NotificationManager(const NotificationManager&) = delete;
  NotificationManager& operator=(const NotificationManager&) = delete;

  // Re-plans the hearts-full reminder from the minutes the heart owner answers.
  virtual void CheckEnergyNotification();
  // Re-plan the come-back reminders, three and seven days from now.
  virtual void CheckDayThreeNotification();
  virtual void CheckDaySevenNotification();
  // Replace and plan their reminder: 24 hours, 8 hours and 1 day from now.
  virtual void RegisterDailySpinNotification();
  virtual void FreeCoinAvailable();
  virtual void DailyRewardAvailable();

  // Plan one notification of their kind and store its id.
  void RegisterEnergyNotification(int minutes);
  void RegisterDayThreeNotification();
  void RegisterDaySevenNotification();

  // ---- the stored ids
  int lastEnergyNotificationID() const { return Load(kEnergyKey); }
  void SetLastEnergyNotificationID(int id) { Store(kEnergyKey, id); }
  int lastDayOneNotificationID() const { return Load(kDayOneKey); }
  void SetLastDayOneNotificationID(int id) { Store(kDayOneKey, id); }
  int lastDayThreeNotificationID() const { return Load(kDayThreeKey); }
  void SetLastDayThreeNotificationID(int id) { Store(kDayThreeKey, id); }
  int lastDaySevenNotificationID() const { return Load(kDaySevenKey); }
  void SetLastDaySevenNotificationID(int id) { Store(kDaySevenKey, id); }
  int lastDailySpinNotificationID() const { return Load(kDailySpinKey); }
  void SetLastDailySpinNotificationID(int id) { Store(kDailySpinKey, id); }
  int dailyRewardNotificationID() const { return Load(kDailyRewardKey); }
  void SetDailyRewardNotificationID(int id) { Store(kDailyRewardKey, id); }
  int FreeCoinIn8HoursNotificationID() const { return Load(kFreeCoinKey); }
  void SetFreeCoinIn8HoursNotificationID(int id) { Store(kFreeCoinKey, id); }

 private:
  static int Load(const char* key);
  static void Store(const char* key, int id);

  engine::NotificationStatus StatusOf(int id) const;
  // Posts the reminder stored under `key` to fire at `fireTime` and stores its id there.
  void Plan(const char* key, const engine::DateTime& fireTime);
  // Cancels the stored one of that kind when it is still scheduled, then plans it `seconds` ahead.
  void Replan(const char* key, double seconds);
  void OnReceived(const engine::ReceivedNotification& notification);

  std::shared_ptr<engine::LocalNotifications> notifications_;
  int receivedConnection_ = 0;
};
