/*
 * Checks how the seven-day win-streak window is started, saved and counted on top of the running
 * win count that the stats service keeps. The fixture registers both services anew for each test,
 * over scoped storage and a manual clock, and its wins go to the stats, not to the streak manager.
 * A window saves the count it started at, so its own streak is the difference between the two.
 */
#include "menu/WinStreakManager.h"

#include "foundation/services/ServiceLocator.h"

#include "engine/time/Clock.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;

class WinStreakManagerTest : public ::testing::Test {
 protected:
  WinStreakManagerTest() {
    ServiceLocator::Clear();
    ServiceLocator::Init();
    // The stats go in first, because making a WinStreakManager without them throws. The storage
    // and clock members are already in place when this body runs.
    ServiceLocator::Register(std::make_shared<StatManager>());
    ServiceLocator::Register(std::make_shared<WinStreakManager>());
  }
  ~WinStreakManagerTest() override { ServiceLocator::Clear(); }

  engine::SaveFile& save() { return engine::Storage::Save(); }
  StatManager& stats() { return ServiceLocator::Find<StatManager>(); }
  WinStreakManager& streak() { return ServiceLocator::Find<WinStreakManager>(); }
  void Win(int times = 1) {
    for (int i = 0; i < times; ++i) stats().AddStat(WinStreakStats::WinsForWinStreak, 1);
  }

  engine::ScopedStorage storage;
  // 20:30 UTC plus 210 minutes is midnight on 2 March local time, so a window started now ends at
  // midnight on 9 March.
  engine::ScopedManualClock clock{DateTime::Utc(2026, 3, 1, 20, 30), 210};  // Tehran, +03:30
};

TEST(WinStreakManagerRegistry, NeedsTheStatsServiceFirst) {
  ServiceLocator::Clear();
  ServiceLocator::Init();
  try {
    WinStreakManager manager;
    FAIL() << "made without its stats";
  } catch (const ServiceNotFoundError& e) {
    EXPECT_STREQ(e.what(), "Service of type 'StatManager' could not be found.");
  }
  ServiceLocator::Clear();
}

TEST_F(WinStreakManagerTest, ANewPlayerHasAWindowThatEndedLongAgo) {
  EXPECT_EQ(streak().GetCurrentStreak(), 0);
  EXPECT_EQ(streak().GetMaxStreak(), 0);
  EXPECT_EQ(streak().GetFinishDate(), WinStreakManager::MinimumDate());
  EXPECT_LT(streak().GetFinishDate(), clock->LocalNow());
  EXPECT_TRUE(streak().mustGetNotified());
  EXPECT_EQ(streak().unlockAtLevel(), 50);
  EXPECT_TRUE(save().Keys().empty()) << "made without saving anything";
}

TEST_F(WinStreakManagerTest, AWindowRunsSevenDaysOnTheLocalClock) {
  Win(5);
  streak().SetMustGetNotified(false);
  const DateTime now = clock->LocalNow();
  streak().SetUpNewStreakEvent(now);

  EXPECT_EQ(streak().GetFinishDate(), now.AddDays(7));
  EXPECT_EQ(save().GetString("WIN-STREAK-FINISH-DATE-KEY").value, "2026-03-09T00:00:00+03:30");
  EXPECT_EQ(save().GetInt("WIN-STREAK-START-NUMBER").value, 5);
  EXPECT_TRUE(streak().mustGetNotified());
  EXPECT_EQ(streak().GetCurrentStreak(), 0) << "every window starts at 0";

  Win(2);
  EXPECT_EQ(streak().GetCurrentStreak(), 2);
  EXPECT_EQ(streak().GetMaxStreak(), 7) << "the stat's streak runs on across windows";
  // Leaves one second of the window; the two seconds added below end one second past it.
  clock->Advance(7 * 24 * 3600 - 1);
  EXPECT_GT(streak().GetFinishDate(), clock->LocalNow());
  clock->Advance(2);
  EXPECT_LT(streak().GetFinishDate(), clock->LocalNow());
}

TEST_F(WinStreakManagerTest, AStreakRestartedInAWindowCountsAgainFromZero) {
  Win(5);
  streak().SetUpNewStreakEvent(clock->LocalNow());
  Win(3);
  EXPECT_EQ(streak().GetCurrentStreak(), 3);
  // The stat falls to 0 while the saved start is 5. The start has to drop to 0 too, or the next
  // win would count as 1 - 5.
  stats().StartStreak(WinStreakStats::WinsForWinStreak);
  EXPECT_EQ(streak().GetCurrentStreak(), 0);
  EXPECT_EQ(save().GetInt("WIN-STREAK-START-NUMBER").value, 0);
  Win();
  EXPECT_EQ(streak().GetCurrentStreak(), 1);
  EXPECT_EQ(streak().GetMaxStreak(), 8);
}

}  // namespace
