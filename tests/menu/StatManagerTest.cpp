/*
 * Checks how wins are counted in the save file and how a streak is derived from them. The total
 * only grows; a streak is the total minus a stored baseline, so starting a new one moves the
 * baseline and leaves the total alone. The best streak has its own key, which is raised when the
 * record is read or a streak is started. Most tests compare the manager's answers with the raw
 * save keys, and the last one replaces its operations with a recording double.
 */
#include "menu/StatManager.h"

#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

namespace {

class StatManagerTest : public ::testing::Test {
 protected:
  engine::SaveFile& save() { return engine::Storage::Save(); }
  // Writes the three keys directly, past the manager. Set(22, 10, 10) means 22 wins in all,
  // counted from 10, so a streak of 12.
  void Set(int total, int baseline, int record) {
    save().SetInt("STAT-WinsForWinStreak", total);
    save().SetInt("STREAK-WinsForWinStreak", baseline);
    save().SetInt("STREAK-RECORD-WinsForWinStreak", record);
  }

  // Declared before the manager, so the storage is there when the manager is built and outlives
  // it.
  engine::ScopedStorage storage;
  StatManager stats;
};

TEST_F(StatManagerTest, CountsUnderTheStatsKeys) {
  // Keys that were never written read as 0.
  EXPECT_EQ(stats.LoadStat(WinStreakStats::WinsForWinStreak), 0);
  EXPECT_EQ(stats.GetStreak(WinStreakStats::WinsForWinStreak), 0);
  stats.AddStat(WinStreakStats::WinsForWinStreak, 1);
  stats.AddStat(WinStreakStats::WinsForWinStreak, 2);
  EXPECT_EQ(save().GetInt("STAT-WinsForWinStreak").value, 3);
  EXPECT_EQ(stats.LoadStat("WinsForWinStreak"), 3);
  EXPECT_EQ(stats.GetStreak(WinStreakStats::WinsForWinStreak), 3);
  stats.AddStat("Other", 4);  // any name is its own stat
  EXPECT_EQ(save().GetInt("STAT-Other").value, 4);
  EXPECT_EQ(stats.LoadStat(WinStreakStats::WinsForWinStreak), 3);
}

TEST_F(StatManagerTest, ReadingTheRecordRaisesItToTheCurrentStreak) {
  Set(22, 10, 10);  // a streak of 12, a record of 10
  EXPECT_EQ(stats.GetStreakRecord(WinStreakStats::WinsForWinStreak), 12);
  EXPECT_EQ(save().GetInt("STREAK-RECORD-WinsForWinStreak").value, 12);
  Set(22, 20, 10);  // a streak of 2 leaves a record of 10
  EXPECT_EQ(stats.GetStreakRecord(WinStreakStats::WinsForWinStreak), 10);
  EXPECT_EQ(save().GetInt("STREAK-RECORD-WinsForWinStreak").value, 10);
}

TEST_F(StatManagerTest, StartingAStreakKeepsTheBestAndNeverLowersTheTotal) {
  struct Case {
    const char* name;
    int total, baseline, record;
    int recordAfter;
  };
  // The streaks are 7 − 7 = 0, 9 − 7 = 2 and 15 − 7 = 8. Only 8 beats the record of 4 and replaces
  // it.
  for (const Case& c : {Case{"a streak of 0", 7, 7, 4, 4}, Case{"a streak below the record", 9, 7, 4, 4},
                        Case{"a streak above the record", 15, 7, 4, 8}}) {
    SCOPED_TRACE(c.name);
    Set(c.total, c.baseline, c.record);
    stats.StartStreak(WinStreakStats::WinsForWinStreak);
    EXPECT_EQ(stats.GetStreak(WinStreakStats::WinsForWinStreak), 0);
    EXPECT_EQ(stats.LoadStat(WinStreakStats::WinsForWinStreak), c.total);
    EXPECT_EQ(save().GetInt("STREAK-RECORD-WinsForWinStreak").value, c.recordAfter);
  }
}

// Callers' test doubles override the operations they watch.
class RecordingStats : public StatManager {
 public:
  // Multiplying by the enum value lets the sum show the stat as well as the amount.
  void AddStat(WinStreakStats statType, int amount) override { added += amount * static_cast<int>(statType); }
  void StartStreak(WinStreakStats) override { ++started; }
  int added = 0;
  int started = 0;
};

TEST(StatManagerDouble, OverridesTheOperationsTheGameCalls) {
  engine::ScopedStorage storage;
  RecordingStats recording;
  // The calls go through the base type, as a caller's would, so they reach the double only by
  // virtual dispatch.
  StatManager& stats = recording;
  stats.AddStat(WinStreakStats::WinsForWinStreak, 1);
  stats.StartStreak(WinStreakStats::WinsForWinStreak);
  EXPECT_EQ(recording.added, 1);
  EXPECT_EQ(recording.started, 1);
  // No key was written, so the real AddStat did not run.
  EXPECT_FALSE(engine::Storage::Save().HasKey("STAT-WinsForWinStreak"));
}

}  // namespace
