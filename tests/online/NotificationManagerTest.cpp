/*
 * Plans, replaces and clears reminders through a NotificationManager on an in-memory notification
 * service, a temporary save file and a clock moved by hand. The manager keeps the id of the last
 * reminder of a kind under that kind's save key, so a second manager in the same test plays the
 * next start of the game. A check or plan call stores the new id, the test looks that id up in the
 * service, and the fire time is compared with the clock read just before the call.
 */
#include "online/NotificationManager.h"

#include "OnlineTestSupport.h"

#include "engine/time/Clock.h"

namespace {

using engine::DateTime;
using engine::NotificationStatus;

// The heart owner's answer to "minutes until the hearts are full".
struct Hearts {
  int minutes = 0;
  int WhenFull() { return minutes; }
};

class NotificationManagerTest : public onlinetest::OnlineTest {
 protected:
  NotificationManagerTest() {
    Install(onlinetest::MakePlatform(nlohmann::json::object()));
    EventBroker::OnGetWhenEnergyFull.Subscribe(hearts, &Hearts::WhenFull);
  }
  engine::LocalNotifications& service() { return *platform->notifications; }
  const engine::PostedNotification* Planned(int id) { return service().Find(id); }
  // Moves the clock on and lets the notification service deliver what is due.
  void Pass(double seconds) {
    clock->Advance(seconds);
    engine.StepFrames(2);
  }
  // -99 marks a missing key; it differs from 0, the id a fresh key starts with, and from -1, the
  // id after clearing.
  int Stored(const char* key) { return save().GetInt(key).valueOr(-99); }

  engine::ScopedManualClock clock{DateTime::Utc(2026, 3, 1, 12)};
  std::shared_ptr<Hearts> hearts = std::make_shared<Hearts>();
};

TEST_F(NotificationManagerTest, ConstructionCreatesMissingIdsAndTheChannel) {
  // Stored before the manager exists, because its constructor fills in missing ids and must leave
  // this one alone.
  save().SetInt(NotificationManager::kDayThreeKey, 5);
  NotificationManager manager;
  // The keys are spelled out instead of using the constants, so a changed constant fails here;
  // players' saved ids hang on these exact strings.
  for (const char* key : {"ENERGY_NOTIFICATION", "DAY_1_NOTIFICATION", "DAY_7_NOTIFICATION", "DAILYSPIN_NOTIFICATION",
                          "DAILYREWARD_NOTIFICATION", "FREECOIN_NOTIFICATION"})
    EXPECT_EQ(Stored(key), 0) << key;
  EXPECT_EQ(Stored("DAY_3_NOTIFICATION"), 5);
  EXPECT_TRUE(service().initialized());
  EXPECT_EQ(service().groups().at("Main").name, "Main notifications");
  const engine::NotificationChannel& channel = service().channels().at("channel_id");
  EXPECT_EQ(channel.name, "Default Channel");
  EXPECT_EQ(channel.description, "Generic notifications");
  EXPECT_EQ(channel.importance, 4);
  EXPECT_EQ(channel.group, "Main");
}

TEST_F(NotificationManagerTest, TheHeartsReminderIsReplannedByTheStatusOfTheLastOne) {
  enum class Last { Never, Scheduled, Delivered };
  struct Case {
    const char* name;
    Last last;
    int minutes;
    bool plansNew;
    bool cancelsLast;
    bool forgetsLast;  // the stored id becomes -1
  };
  const Case cases[] = {
      {"never planned, 60 minutes to go", Last::Never, 60, true, false, false},
      {"never planned, hearts full", Last::Never, 0, false, false, false},
      {"one scheduled, 60 minutes to go", Last::Scheduled, 60, true, true, false},
      {"one scheduled, hearts full", Last::Scheduled, 0, false, true, false},
      {"one already shown, hearts missing", Last::Delivered, 30, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save().DeleteKey(NotificationManager::kEnergyKey);
    if (c.last != Last::Never) {
      // Planned in an earlier run; a delivered one was shown while the game was closed.
      NotificationManager earlier;
      // 300 leaves the reminder pending, while 0 makes it due within the two minutes that pass
      // below.
      earlier.RegisterEnergyNotification(c.last == Last::Scheduled ? 300 : 0);
    }
    // The earlier manager is already out of scope, so none is there to clear the stored id when
    // the reminder is shown.
    if (c.last == Last::Delivered) Pass(2 * 60);
    NotificationManager manager;
    const int last = manager.lastEnergyNotificationID();
    // The service lives through the whole table and its cancelled list keeps growing, so only
    // growth from this count belongs to the case.
    const size_t cancelled = service().cancelled().size();

    hearts->minutes = c.minutes;
    const DateTime now = clock->UtcNow();
    manager.CheckEnergyNotification();
    const int stored = manager.lastEnergyNotificationID();

    EXPECT_EQ(service().cancelled().size() > cancelled, c.cancelsLast);
    if (c.cancelsLast) {
      EXPECT_EQ(service().cancelled().back(), last);
    }
    if (c.plansNew) {
      ASSERT_NE(stored, last);
      const engine::PostedNotification* planned = Planned(stored);
      ASSERT_NE(planned, nullptr);
      // One minute is added to the answer: with 60 minutes to go the reminder fires 61 minutes
      // from now.
      EXPECT_EQ(planned->notification.fireTime, now.AddMinutes(c.minutes + 1));
      EXPECT_EQ(planned->notification.title, "قلبت پُر شد ❤️💯");
      EXPECT_EQ(planned->notification.smallIcon, "small");
      EXPECT_EQ(planned->notification.largeIcon, "large");
      EXPECT_EQ(planned->channel, "channel_id");
    } else {
      // A reminder cancelled because the hearts are full keeps its id in the save; only the
      // delivered one turns into -1.
      EXPECT_EQ(stored, c.forgetsLast ? -1 : last);
    }
  }

  // After a shown one was cleared, the next check plans again.
  NotificationManager manager;
  hearts->minutes = 30;
  manager.CheckEnergyNotification();
  EXPECT_EQ(service().Status(manager.lastEnergyNotificationID()), NotificationStatus::Scheduled);
}

TEST(NotificationManagerOffline, WithoutTheServiceTheHeartsReminderIsNotReplanned) {
  engine::ScopedStorage storage;
  OnlinePlatform::Install(nullptr);
  NotificationManager manager;
  manager.SetLastEnergyNotificationID(7);
  manager.CheckEnergyNotification();
  EXPECT_EQ(manager.lastEnergyNotificationID(), 7);
  // Unlike the hearts check, which leaves the 7 in place, this one stores -1 when nothing can be
  // planned.
  manager.CheckDayThreeNotification();
  EXPECT_EQ(manager.lastDayThreeNotificationID(), -1);
}

TEST_F(NotificationManagerTest, ComeBackRemindersMoveWithEveryStart) {
  struct Case {
    const char* key;
    void (NotificationManager::*check)();
    int days;
  };
  for (const Case& c : {Case{NotificationManager::kDayThreeKey, &NotificationManager::CheckDayThreeNotification, 3},
                        Case{NotificationManager::kDaySevenKey, &NotificationManager::CheckDaySevenNotification, 7}}) {
    SCOPED_TRACE(c.key);
    NotificationManager manager;
    (manager.*c.check)();
    const int first = Stored(c.key);
    EXPECT_EQ(service().Status(first), NotificationStatus::Scheduled);

    // Two days is less than either delay, so the first reminder is still pending and must be
    // cancelled, not delivered.
    Pass(2 * 24 * 3600);  // the next start, two days later
    const DateTime now = clock->UtcNow();
    (manager.*c.check)();
    const int second = Stored(c.key);
    EXPECT_EQ(service().Status(first), NotificationStatus::Unknown) << "the pending one was cancelled";
    ASSERT_NE(Planned(second), nullptr);
    // The delay counts from the second check: the day-three reminder ends up five days after the
    // first check, not three.
    EXPECT_EQ(Planned(second)->notification.fireTime, now.AddDays(c.days));
  }
  EXPECT_EQ(Planned(Stored(NotificationManager::kDaySevenKey))->notification.title, "امیر🤔");
}

TEST_F(NotificationManagerTest, RewardRemindersKeepOneOfTheirKindTimedFromTheLatestPlan) {
  struct Case {
    const char* key;
    void (NotificationManager::*plan)();
    double hours;
    const char* title;
  };
  for (const Case& c : {Case{NotificationManager::kDailySpinKey, &NotificationManager::RegisterDailySpinNotification, 24,
                             "گردونه شانس پر شد!"},
                        Case{NotificationManager::kFreeCoinKey, &NotificationManager::FreeCoinAvailable, 8,
                             "۲۰۰ تا سکه منتظرته"},
                        Case{NotificationManager::kDailyRewardKey, &NotificationManager::DailyRewardAvailable, 24,
                             "جایزه روزانت آمادست"}}) {
    SCOPED_TRACE(c.key);
    NotificationManager manager;
    (manager.*c.plan)();
    const int first = Stored(c.key);
    // An hour is shorter than the 8 and 24 hour delays, so the first plan is pending when the
    // second replaces it.
    Pass(3600);
    const DateTime now = clock->UtcNow();
    (manager.*c.plan)();
    const int second = Stored(c.key);
    EXPECT_EQ(service().Status(first), NotificationStatus::Unknown);
    ASSERT_EQ(service().Status(second), NotificationStatus::Scheduled);
    // For the free coins, planned at hour 0 and again at hour 1, this means hour 9.
    EXPECT_EQ(Planned(second)->notification.fireTime, now.AddHours(c.hours));
    EXPECT_EQ(Planned(second)->notification.title, c.title);
  }
}

TEST_F(NotificationManagerTest, AReceivedNotificationClearsOnlyTheFirstKindThatHoldsItsId) {
  NotificationManager manager;
  manager.RegisterEnergyNotification(0);
  const int id = manager.lastEnergyNotificationID();
  // Two kinds now hold the same id and a third holds another, which shows both where the search
  // stops and that other ids stay.
  manager.SetLastDayThreeNotificationID(id);
  manager.SetLastDailySpinNotificationID(id + 100);
  engine::ScopedLogCapture log;
  // The manager is alive this time, so it hears the delivery and clears the matching id itself.
  Pass(2 * 60);
  EXPECT_EQ(manager.lastEnergyNotificationID(), -1);
  EXPECT_EQ(manager.lastDayThreeNotificationID(), id);
  EXPECT_EQ(manager.lastDailySpinNotificationID(), id + 100);
  EXPECT_TRUE(log->Contains("notification received: id " + std::to_string(id)));
}

}  // namespace
