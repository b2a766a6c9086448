/*
 * Checks local notifications from posting to delivery or cancelling, with a manual clock so that
 * hours pass at once. A notification needs an initialised LocalNotifications and a registered
 * channel before it can be posted; it is then delivered during an engine step once its time has
 * come. Other tests reopen the stored file as a later run would, feed it entries of the wrong
 * shape, and follow a permission request to its answer on the next frame.
 */
#include "engine/device/LocalNotifications.h"

#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The text is made from the title, so a test can tell from either one which notification arrived.
Notification Reminder(const std::string& title, DateTime fireTime) {
  return Notification{title, "text of " + title, "small", "large", fireTime};
}

// Needed before Post is accepted. The group comes first because the channel names it. A failed
// ASSERT leaves only this helper, not the test that called it.
void Register(LocalNotifications& n) {
  ASSERT_TRUE(n.Initialize());
  n.RegisterChannelGroup({"Main", "Main notifications"});
  n.RegisterChannel({"channel_id", "Default Channel", "Generic notifications", 4, "Main"});
}

TEST(LocalNotificationsTest, NotificationsFireOnTheGamesClockAndCanBeCancelled) {
  ScopedManualClock clock(DateTime::Utc(2026, 3, 1, 12, 0, 0));
  // The test relies on Advance alone to move the time; the steps only give the notifications a
  // chance to fire.
  Engine engine(EngineOptions{.advanceManualClock = false});
  LocalNotifications n;
  EXPECT_EQ(n.Status(1), NotificationStatus::Unavailable);
  // Before Initialize a post is refused with -1, which cannot be mistaken for an id, as real ones
  // are above 0.
  EXPECT_EQ(n.Post(Reminder("early", clock->UtcNow()), "channel_id"), -1);
  Register(n);
  EXPECT_EQ(n.channels().at("channel_id").importance, 4);
  EXPECT_EQ(n.groups().at("Main").name, "Main notifications");

  std::vector<ReceivedNotification> received;
  n.received().Connect([&](const ReceivedNotification& r) { received.push_back(r); });

  const int hearts = n.Post(Reminder("hearts", clock->UtcNow().AddMinutes(61)), "channel_id");
  const int wheel = n.Post(Reminder("wheel", clock->UtcNow().AddHours(24)), "channel_id");
  ASSERT_GT(hearts, 0);
  ASSERT_GT(wheel, 0);
  EXPECT_NE(hearts, wheel);
  EXPECT_EQ(n.Status(hearts), NotificationStatus::Scheduled);

  // One minute short of the 61, so the step must deliver nothing.
  clock->Advance(60 * 60);
  engine.Step(1.0f / 60.0f);
  EXPECT_TRUE(received.empty());
  // Now exactly 61 minutes have passed: a notification is due at its time, not only after it. The
  // second step shows that it is not announced again.
  clock->Advance(60);
  engine.Step(1.0f / 60.0f);
  engine.Step(1.0f / 60.0f);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].id, hearts);
  EXPECT_EQ(received[0].title, "hearts");
  EXPECT_EQ(received[0].text, "text of hearts");
  EXPECT_EQ(received[0].channel, "channel_id");
  EXPECT_EQ(n.Status(hearts), NotificationStatus::Delivered);
  EXPECT_EQ(n.Status(wheel), NotificationStatus::Scheduled);

  // Cancelling removes a delivered one from the tray as well as a scheduled one.
  EXPECT_TRUE(n.Cancel(hearts));
  EXPECT_TRUE(n.Cancel(wheel));
  // The first call already removed it, so there is nothing left to cancel.
  EXPECT_FALSE(n.Cancel(wheel));
  EXPECT_EQ(n.Status(hearts), NotificationStatus::Unknown);
  EXPECT_EQ(n.Status(wheel), NotificationStatus::Unknown);
  // An id that was never given out gets the same answer as a cancelled one.
  EXPECT_EQ(n.Status(12345), NotificationStatus::Unknown);
  // Well past the 24 hours of the cancelled "wheel", which must stay silent.
  clock->Advance(2 * 24 * 3600);
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(received.size(), 1u);

  EXPECT_EQ(n.Post(Reminder("lost", clock->UtcNow()), "no_such_channel"), -1);
  // The list keeps accepted posts even after they are cancelled; the two refused ones, "early" and
  // "lost", are not in it.
  ASSERT_EQ(n.posted().size(), 2u);
  EXPECT_EQ(n.posted()[1].notification.title, "wheel");
  // In the order of the calls, and without the repeated cancel that failed.
  EXPECT_EQ(n.cancelled(), (std::vector<int>{hearts, wheel}));
}

TEST(LocalNotificationsTest, PlannedNotificationsAndIdsOutliveTheRun) {
  ScopedPaths paths;
  ScopedManualClock clock(DateTime::Utc(2026, 3, 1, 12, 0, 0));
  const fs::path file = LocalNotifications::DefaultPath();
  int soon = 0;
  int later = 0;
  {
    // Lives only to the end of the block, which stands for the first run; the instance further
    // down has just the file to go by.
    LocalNotifications n(file);
    Register(n);
    soon = n.Post(Reminder("soon", clock->UtcNow().AddHours(1)), "channel_id");
    later = n.Post(Reminder("later", clock->UtcNow().AddDays(3)), "channel_id");
    // Uses up an id after "later", which matters for the check on ids below.
    EXPECT_TRUE(n.Cancel(n.Post(Reminder("dropped", clock->UtcNow().AddDays(1)), "channel_id")));
  }
  // Two hours pass while the game is closed.
  clock->Advance(2 * 3600);
  Engine engine(EngineOptions{.advanceManualClock = false});
  LocalNotifications n(file);
  Register(n);
  int received = 0;
  n.received().Connect([&](const ReceivedNotification&) { ++received; });
  engine.StepFrames(2);
  // One hour was asked and two have passed, so it counts as delivered although no step ran in
  // between.
  EXPECT_EQ(n.Status(soon), NotificationStatus::Delivered);
  EXPECT_EQ(n.Status(later), NotificationStatus::Scheduled);
  EXPECT_EQ(received, 0) << "what fired while the game was closed is not announced";
  ASSERT_NE(n.Find(later), nullptr);
  EXPECT_EQ(n.Find(later)->notification.text, "text of later");

  // An id is never handed out twice, not even one that was cancelled.
  const int next = n.Post(Reminder("next", clock->UtcNow().AddDays(1)), "channel_id");
  // The cancelled one had an id above "later". If the next id were worked out from the
  // notifications still stored, later + 1 could come up again, so the counter itself has to be
  // kept.
  EXPECT_GT(next, later + 1);
  n.CancelAll();
  EXPECT_EQ(n.Status(soon), NotificationStatus::Unknown);
  EXPECT_EQ(n.Status(next), NotificationStatus::Unknown);
  // A fresh instance reads the file again, which shows that CancelAll changed what is stored and
  // not only what is in memory.
  EXPECT_EQ(LocalNotifications(file).Find(later), nullptr);
}

// A stored notification or value of another shape (a hand edit, an older build) is dropped with
// a warning naming the field; the rest of the file still loads.
TEST(LocalNotificationsTest, AStoredEntryOfAnotherShapeIsDroppedAndTheRestLoads) {
  ScopedPaths paths;
  ScopedManualClock clock(DateTime::Utc(2026, 3, 1, 12, 0, 0));
  const fs::path file = LocalNotifications::DefaultPath();
  const std::string good = R"({"id": 3, "channel": "channel_id", "title": "kept", "fireTime": "2026-03-05T12:00:00Z"})";
  // Each entry is written after the good one, so it has index 1 in the field names expected here.
  const struct {
    const char* entry;
    const char* logged;
  } cases[] = {
      {R"({"id": "4", "fireTime": "2026-03-05T12:00:00Z"})", "notifications[1].id\": expected a number"},
      {R"({"id": 4, "title": 5, "fireTime": "2026-03-05T12:00:00Z"})", "notifications[1].title\": expected a string"},
      {R"({"id": 4, "fireTime": 20260305})", "notifications[1].fireTime\": expected a string"},
      {R"({"id": 4, "delivered": "yes", "fireTime": "2026-03-05T12:00:00Z"})", "notifications[1].delivered\""},
      {R"({"id": 4, "fireTime": "soon"})", "no id or no time"},
      {R"([4])", "notifications[1]\": expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    ScopedLogCapture log;
    fs::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the constructor below reads it. The "nine" puts a wrong value beside the wrong entry,
    // and both must be reported.
    std::ofstream(file) << R"({"format": "zurazor-notifications", "version": 1, "values": {"nextId": "nine",)"
                        << R"( "permission": "granted", "notifications": [)" << good << ", " << c.entry << "]}}";
    LocalNotifications n(file);
    ASSERT_NE(n.Find(3), nullptr);
    EXPECT_EQ(n.Find(3)->notification.title, "kept");
    EXPECT_EQ(n.Find(4), nullptr);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "a stored notification is not readable"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, c.logged));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"nextId\": expected a number"));
  }
}

TEST(LocalNotificationsTest, ThePermissionIsAnsweredOnTheNextFrameBySetting) {
  Engine engine;
  // The settings decide the answer, as no user is there to give one.
  LocalNotifications n({}, LocalNotifications::PermissionAnswerFrom(
                               Settings::FromJson({{"notifications", {{"permissionAnswer", "denied"}}}})));
  Register(n);
  std::vector<NotificationPermission> answers;
  n.RequestPermission([&](NotificationPermission p) { answers.push_back(p); });
  // The request itself changes nothing yet; the permission and the callback both wait for the
  // step.
  EXPECT_EQ(n.permission(), NotificationPermission::NotRequested);
  EXPECT_TRUE(answers.empty());
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(answers, std::vector<NotificationPermission>{NotificationPermission::Denied});
  EXPECT_EQ(n.permission(), NotificationPermission::Denied);

  // Changes what later requests are told. The permission stays denied until the next request has
  // been answered.
  n.SetPermissionAnswer(NotificationPermission::Granted);
  n.RequestPermission();
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(n.permission(), NotificationPermission::Granted);
  EXPECT_EQ(n.permissionRequests(), 2);
  // Without the setting the answer is to grant.
  EXPECT_EQ(LocalNotifications::PermissionAnswerFrom(Settings{}), NotificationPermission::Granted);
}

}  // namespace
}  // namespace engine
