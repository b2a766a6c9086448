/*
 * Checks the mission number and the 24-hour window that the manager keeps in the save file. Scoped
 * storage and a hand-set clock give each test an empty save and a fixed local time. Renewal ties
 * the two values together: opening a new window also sets the mission back to 0.
 */
#include "lucky_bonus/LuckyBonusManager.h"

#include "engine/time/Clock.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;

class LuckyBonusManagerTest : public ::testing::Test {
 protected:
  engine::SaveFile& save() { return engine::Storage::Save(); }

  engine::ScopedStorage storage;
  // 21:00 UTC plus 210 minutes is 00:30 on 2 March, so the local date is already a day ahead of
  // the UTC one.
  engine::ScopedManualClock clock{DateTime::Utc(2026, 3, 1, 21, 0), 210};  // Tehran, +03:30
  LuckyBonusManager bonus;
};

TEST_F(LuckyBonusManagerTest, TheMissionNumberLivesInTheSaveFile) {
  EXPECT_TRUE(save().Keys().empty()) << "made without saving anything";
  EXPECT_EQ(bonus.MissionNumber(), 0);
  bonus.SetMissionNumber(17);
  EXPECT_EQ(save().GetInt("LUCKY_BONUS_MISSION").value, 17);
  EXPECT_FALSE(bonus.IsReachedLastLevel());
  // 17 is not yet the end and 18 is, which pins the limit.
  bonus.SetMissionNumber(18);
  EXPECT_TRUE(bonus.IsReachedLastLevel());
  EXPECT_EQ(LuckyBonusManager().MissionNumber(), 18) << "read again by every instance";
  bonus.ResetMission();
  EXPECT_EQ(bonus.MissionNumber(), 0);
}

TEST_F(LuckyBonusManagerTest, TheWindowRunsTwentyFourHoursOnTheLocalClock) {
  // No window yet: it ended long ago, and the first countdown opens one at mission 0.
  EXPECT_EQ(bonus.GetFinishDate(), LuckyBonusManager::MinimumDate());
  bonus.SetMissionNumber(5);
  const DateTime now = clock->LocalNow();
  EXPECT_TRUE(bonus.RenewIfEnded(now));
  EXPECT_EQ(bonus.GetFinishDate(), now.AddHours(24));
  // Local 00:30 on 2 March plus 24 hours, stored with its offset.
  EXPECT_EQ(save().GetString("MINI-GAME-FINISH-DATE-KEY").value, "2026-03-03T00:30:00+03:30");
  EXPECT_EQ(bonus.MissionNumber(), 0);

  // While it runs nothing changes; the moment it has ended, a new one begins from then.
  bonus.SetMissionNumber(7);
  struct Case {
    double hoursLater;
    bool renews;
  };
  // Exactly 24 hours still belongs to the window; 24.001, or 3.6 seconds more, is past it. The
  // renewing case must come last, since it resets the mission and moves the end that the other
  // cases compare with.
  for (const Case& c : {Case{1, false}, Case{24, false}, Case{24.001, true}}) {
    SCOPED_TRACE(c.hoursLater);
    DateTime later = now.AddHours(c.hoursLater);
    EXPECT_EQ(bonus.RenewIfEnded(later), c.renews);
    EXPECT_EQ(bonus.MissionNumber(), c.renews ? 0 : 7);
    EXPECT_EQ(bonus.GetFinishDate(), c.renews ? later.AddHours(24) : now.AddHours(24));
  }
}

TEST_F(LuckyBonusManagerTest, AnUnreadableEndCountsAsNoWindow) {
  // Text that can't be parsed as a date gives the same minimum date as a missing key, so the next
  // check opens a window.
  save().SetString("MINI-GAME-FINISH-DATE-KEY", "tomorrow");
  EXPECT_EQ(bonus.GetFinishDate(), LuckyBonusManager::MinimumDate());
  EXPECT_TRUE(bonus.RenewIfEnded(clock->LocalNow()));
}

}  // namespace
