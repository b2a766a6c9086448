/*
 * Plans local reminders through the platform's notification service and keeps the id of the last
 * one planned per kind in the save file, which is the state the methods share. The Check methods
 * and Replan read the stored id, cancel a reminder that is still scheduled, then go through Plan,
 * which posts the new one and overwrites the id. A received notification is matched back to its
 * kind by that id. Without a service the constructor stops early and StatusOf answers Unavailable.
 */
#include "online/NotificationManager.h"

#include "online/OnlinePlatform.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace {

// In seconds, as AddSeconds takes them: kDay is 24 * 3600 = 86400.
constexpr double kHour = 3600.0;
constexpr double kDay = 24.0 * kHour;

// The stored ids, in the order a received notification is matched against them.
constexpr const char* kKeysInOrder[] = {
    NotificationManager::kEnergyKey,   NotificationManager::kDayOneKey,    NotificationManager::kDayThreeKey,
    NotificationManager::kDaySevenKey, NotificationManager::kDailySpinKey, NotificationManager::kDailyRewardKey,
    NotificationManager::kFreeCoinKey};

struct Reminder {
  const char* key;
  const char* title;
  const char* text;
};

// The title and text of each reminder kind, by the key of its stored id.
constexpr Reminder kReminders[] = {
    {NotificationManager::kEnergyKey, "قلبت پُر شد ❤️💯", "چندتا شانس دیگه برای برنده شدن داری؛ زود برگرد به بازی!"},
    {NotificationManager::kDayThreeKey, "بیا تو کار های مکانیکی کمک کن",
     "امیر و پارمیدا منتظرتن؛ کلی ماشین مونده که با هم اسپرت کنید!"},
    {NotificationManager::kDaySevenKey, "امیر🤔", "این بود رسم رفاقت؟ نمیخوای بیای تو گاراژ کمکمون کنی؟"},
    {NotificationManager::kDailySpinKey, "گردونه شانس پر شد!", "بیا و شانست رو برای جایزهها امتحان کن."},
    {NotificationManager::kFreeCoinKey, "۲۰۰ تا سکه منتظرته", "اینجا بزن که جایزه رو دریافت کنی"},
    {NotificationManager::kDailyRewardKey, "جایزه روزانت آمادست", "بیا تو بازی تا جایزه امروزت رو بگیری"},
};

// Compares the key's characters, not its pointer. A key with no row, such as kDayOneKey, falls
// back to the first row, the energy text.
const Reminder& ReminderOf(std::string_view key) {
  for (const Reminder& r : kReminders)
    if (key == r.key) return r;
  return kReminders[0];
}

}  // namespace

NotificationManager::NotificationManager() {
  engine::SaveFile& save = engine::Storage::Save();
  {
    // The missing ids in one write.
    engine::SaveFile::Batch defaults(save);
    // Ids already saved are kept, since they are needed to cancel reminders planned in an earlier
    // run.
    for (const char* key : kKeysInOrder) {
      if (save.HasKey(key)) continue;
      save.SetInt(key, 0);
    }
    // A failed write is logged and construction goes on; Load answers 0 for an id it cannot get.
    if (!defaults.Commit()) engine::Log::Error("data save/load error");
  }

  if (std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current()) notifications_ = platform->notifications;
  if (!notifications_) {
    engine::Log::Info("notifications: no notification service; reminders are not planned");
    return;
  }
  notifications_->Initialize();
  // The group comes before the channel, which names it by kGroupId.
  notifications_->RegisterChannelGroup({kGroupId, "Main notifications"});
  notifications_->RegisterChannel({kChannelId, "Default Channel", "Generic notifications", 4, kGroupId});
  receivedConnection_ =
      notifications_->received().Connect([this](const engine::ReceivedNotification& n) { OnReceived(n); });
}

NotificationManager::~NotificationManager() {
  // The connected lambda holds this, so it must be gone before the object is. A connection of 0
  // means none was made.
  if (notifications_ && receivedConnection_ != 0) notifications_->received().Disconnect(receivedConnection_);
}

int NotificationManager::Load(const char* key) { return engine::Storage::Save().GetInt(key).valueOr(0); }

void NotificationManager::Store(const char* key, int id) {
  if (!engine::Storage::Save().SetInt(key, id)) engine::Log::Error("data save/load error");
}

// Callers cancel just on Scheduled or Delivered, so Unavailable also keeps them from using a null
// service.
engine::NotificationStatus NotificationManager::StatusOf(int id) const {
  if (!notifications_) return engine::NotificationStatus::Unavailable;
  return notifications_->Status(id);
}

void NotificationManager::Plan(const char* key, const engine::DateTime& fireTime) {
  // Stays -1 without a service, so the stored id then points at no reminder.
  int id = -1;
  if (notifications_) {
    const Reminder& reminder = ReminderOf(key);
    id = notifications_->Post({reminder.title, reminder.text, "small", "large", fireTime}, kChannelId);
  }
  Store(key, id);
}

void NotificationManager::Replan(const char* key, double seconds) {
  int stored = Load(key);
  // Must run before Plan, which overwrites the stored id and with it the means to cancel the old
  // reminder.
  if (StatusOf(stored) == engine::NotificationStatus::Scheduled) notifications_->Cancel(stored);
  Plan(key, engine::Clock::Get().UtcNow().AddSeconds(seconds));
}

void NotificationManager::RegisterEnergyNotification(int minutes) {
  // Fires one minute after the given time: 30 minutes plans it 31 minutes ahead.
  Plan(kEnergyKey, engine::Clock::Get().UtcNow().AddMinutes(minutes + 1));
}

// Cancels nothing itself; CheckDayThreeNotification clears a pending one first.
void NotificationManager::RegisterDayThreeNotification() {
  Plan(kDayThreeKey, engine::Clock::Get().UtcNow().AddSeconds(3 * kDay));
}

void NotificationManager::RegisterDaySevenNotification() {
  Plan(kDaySevenKey, engine::Clock::Get().UtcNow().AddSeconds(7 * kDay));
}

void NotificationManager::CheckEnergyNotification() {
  int stored = lastEnergyNotificationID();
  int minutes = EventBroker::CallGetWhenEnergyFull();
  switch (StatusOf(stored)) {
    // Clears the shown notification and its id, and plans nothing new in this call.
    case engine::NotificationStatus::Delivered:
      notifications_->Cancel(stored);
      SetLastEnergyNotificationID(-1);
      return;
    case engine::NotificationStatus::Scheduled:
      notifications_->Cancel(stored);
      break;
    case engine::NotificationStatus::Unknown:
      break;
    case engine::NotificationStatus::Unavailable:
      return;
  }
  // At zero or fewer minutes no reminder is planned, though a scheduled one has already been
  // cancelled above.
  if (minutes > 0) RegisterEnergyNotification(minutes);
}

// Each call pushes the reminder back: called on Monday it is due on Thursday, called again on
// Tuesday it moves to Friday.
void NotificationManager::CheckDayThreeNotification() {
  int stored = lastDayThreeNotificationID();
  if (StatusOf(stored) == engine::NotificationStatus::Scheduled) notifications_->Cancel(stored);
  RegisterDayThreeNotification();
}

void NotificationManager::CheckDaySevenNotification() {
  int stored = lastDaySevenNotificationID();
  if (StatusOf(stored) == engine::NotificationStatus::Scheduled) notifications_->Cancel(stored);
  RegisterDaySevenNotification();
}

void NotificationManager::RegisterDailySpinNotification() { Replan(kDailySpinKey, kDay); }

void NotificationManager::FreeCoinAvailable() { Replan(kFreeCoinKey, 8 * kHour); }

void NotificationManager::DailyRewardAvailable() { Replan(kDailyRewardKey, kDay); }

void NotificationManager::OnReceived(const engine::ReceivedNotification& notification) {
  for (const char* key : kKeysInOrder) {
    // The first key holding the id is reset to -1 and the search ends; an id that matches no key
    // changes nothing and is just logged.
    if (Load(key) == notification.id) {
      Store(key, -1);
      break;
    }
  }
  engine::Log::Info("notification received: id {}, title \"{}\", text \"{}\", channel {}", notification.id,
                    notification.title, notification.text, notification.channel);
}
