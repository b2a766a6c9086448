// Level progress and the level list: the list read from content, opening levels, stars, loss
// counters, the boss to beat, the mirror of the open level, failed saves and a stored record that
// cannot be read.

#include "foundation/DataOwnersFixture.h"

#include "foundation/data_managers/LevelDataManager.h"

#include "engine/scene/Content.h"

#include <fstream>

using Compilation = Ulvren::GameProgressData::Compilation;

namespace {

// The tests drive LevelDataManager through EventBroker, as the rest of the game would, and compare
// three places that have to agree: the record in the manager, the record in the save and the open
// level mirrored in the scene manager. The level list comes from content when the manager starts,
// while stored progress comes in only with CallLoadLevelData. A setter that cannot save must leave
// all three as they were.
class LevelDataTest : public DataOwnersTest {
 protected:
  // The frame lets the manager start and read its level list. Content that a test replaces must
  // therefore be in place before this call.
  LevelDataManager& StartLevels() {
    levels = &AddManager<LevelDataManager>();
    Frame();
    return *levels;
  }
  // Reads through DataManager instead of the manager's own record, so a change that was never
  // saved shows up as a difference.
  Ulvren::GameProgressData Stored() { return dataManager->LoadGameProgressData().value; }

  LevelDataManager* levels = nullptr;
};

TEST_F(LevelDataTest, LevelListIsContent) {
  StartLevels();
  // Zones of 15, each closed by its boss.
  const int count = static_cast<int>(levels->levelData.size());
  ASSERT_GE(count, 15);
  ASSERT_EQ(count % 15, 0);
  // The last level of each zone has i % 15 == 14, which gives 14, 29, 44 and so on. Positions in
  // the list and levelIndex must match, because levels are looked up by index.
  for (int i = 0; i < count; ++i) {
    std::optional<Ulvren::LevelData> level = EventBroker::CallReturnLevelDataAtIndex(i);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->levelIndex, i);
    EXPECT_EQ(level->bossLevel, i % 15 == 14);
    EXPECT_EQ(level->hasUnlockEvent, i % 15 == 14);
  }
  EXPECT_FALSE(EventBroker::CallReturnLevelDataAtIndex(count).has_value());
  EXPECT_FALSE(EventBroker::CallReturnLevelDataAtIndex(-1).has_value());
}

// One read reports every bad field instead of stopping at the first: three in the second record
// and one in the third. The indexes in the messages count from 0. A single bad record refuses the
// whole list, although the first one is fine.
TEST_F(LevelDataTest, ContentErrorsNameFileAndField) {
  const std::filesystem::path folder = storage.root() / "content";
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(folder / "levels.json") << R"({"levels": [
      {"levelDisplayName": "1", "levelIndex": 0, "bossLevel": false, "hasUnlockEvent": false},
      {"levelDisplayName": "2", "levelIndex": -1, "bossLevel": "no", "hasUnlockEvent": false, "stars": 3},
      {"levelDisplayName": "3", "bossLevel": false, "hasUnlockEvent": false}]})";
  engine::ScopedContentFolder content(folder);
  EXPECT_FALSE(LevelDataManager::ReadLevelList().has_value());
  for (const char* error : {R"(content/levels.json: field "levels[1].stars": unknown field)",
                            R"(content/levels.json: field "levels[1].levelIndex": expected a level record index)",
                            R"(content/levels.json: field "levels[1].bossLevel": expected true or false)",
                            R"(content/levels.json: field "levels[2].levelIndex": missing)"})
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, error)) << error;

  // A manager made from such content has no levels rather than wrong ones.
  StartLevels();
  EXPECT_TRUE(levels->levelData.empty());

  std::filesystem::remove(folder / "levels.json");
  log.sink().Clear();
  EXPECT_FALSE(LevelDataManager::ReadLevelList().has_value());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "content/levels.json: file not found"));
}

TEST_F(LevelDataTest, NewPlayerThenNormalAdvance) {
  StartLevels();
  EventBroker::CallSetOpenLevelAtIndex(0);
  EventBroker::CallSetBossLevelToBeat(14);
  EXPECT_EQ(Stored().openLevel, 0);
  EXPECT_EQ(Stored().levelProgress, (std::unordered_map<int, Compilation>{{0, Compilation::None}}));
  EXPECT_EQ(Stored().bossLevelToBeat, 14);
  // The boss to beat is stored twice, in the progress record and under a key of its own, and both
  // must change together.
  EXPECT_EQ(save().GetInt("CURRENT-BOSS-INDEX").value, 14);
  EXPECT_TRUE(log->Contains("BOSS INDEX CHANGED JUST NOW FROM LEVEL DATA MANAGER"));

  // Winning level 0 opens level 1, with nothing to fill in between.
  EventBroker::CallSetDoneLevelAtIndex(0, Compilation::StarX2);
  // The log counts levels from 1, so index 0 appears as level 1.
  EXPECT_TRUE(log->Contains("level: 1 done: StarX2"));
  EventBroker::CallSetOpenLevelAtIndex(1);
  EXPECT_EQ(Stored().levelProgress,
            (std::unordered_map<int, Compilation>{{0, Compilation::StarX2}, {1, Compilation::None}}));
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 1);
  EXPECT_EQ(scene->currentOpenLevel, 1);
}

// The jump goes from open level 1 to 10, so the levels strictly between, 2 to 9, are filled in.
// Level 5 keeps its three stars and the others get one. Levels 0 and 1 were opened normally and
// stay at None, as does the newly opened 10.
TEST_F(LevelDataTest, JumpAheadFillsSkippedLevelsWithOneStarAndKeepsStarsEarned) {
  StartLevels();
  EventBroker::CallSetOpenLevelAtIndex(0);
  EventBroker::CallSetOpenLevelAtIndex(1);
  EventBroker::CallSetDoneLevelAtIndex(5, Compilation::StarX3);
  EventBroker::CallSetOpenLevelAtIndex(10);
  std::unordered_map<int, Compilation> expected{{0, Compilation::None}, {1, Compilation::None}, {10, Compilation::None}};
  for (int level = 2; level <= 9; ++level) expected[level] = level == 5 ? Compilation::StarX3 : Compilation::StarX1;
  EXPECT_EQ(Stored().levelProgress, expected);

  // Opening a level again never lowers what it holds.
  EventBroker::CallSetOpenLevelAtIndex(5);
  EXPECT_EQ(EventBroker::CallReturnLevelCompilation(5), Compilation::StarX3);
  // Level 12 has no entry, which reads the same as opened but not won.
  EXPECT_EQ(EventBroker::CallReturnLevelCompilation(12), Compilation::None);
}

TEST_F(LevelDataTest, LoseCountersStartAtZero) {
  StartLevels();
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(7), 0);
  EXPECT_EQ(EventBroker::CallGetLevelLoseWithOutHelpCount(7), 0);
  EventBroker::CallSetLevelLoseCount(7, 3);
  // This setter and CallGetLevelLoseWithOutHelpCount work on the same counter, stored in
  // loseLevelProgresswithHelp, whatever their names suggest. It is separate from the plain loss
  // counter, so 3 and 1 do not mix.
  EventBroker::CallSetLevelLoseWithHelpCount(7, 1);
  EXPECT_EQ(EventBroker::CallGetLevelLoseCount(7), 3);
  EXPECT_EQ(EventBroker::CallGetLevelLoseWithOutHelpCount(7), 1);
  EXPECT_EQ(Stored().loseLevelProgress, (std::unordered_map<int, int>{{7, 3}}));
  EXPECT_EQ(Stored().loseLevelProgresswithHelp, (std::unordered_map<int, int>{{7, 1}}));
}

TEST_F(LevelDataTest, LoadsProgressAndMirrorsTheOpenLevel) {
  Ulvren::GameProgressData progress;
  progress.openLevel = 12;
  progress.bossLevelToBeat = 14;
  progress.levelProgress = {{11, Compilation::StarX1}, {12, Compilation::None}};
  dataManager->SaveGameProgressData(progress);
  StartLevels();
  EXPECT_EQ(scene->currentOpenLevel, 0);  // the fresh record until progress is loaded
  EventBroker::CallLoadLevelData();
  EXPECT_EQ(levels->progressData, progress);
  EXPECT_EQ(scene->currentOpenLevel, 12);
  // Loading runs the repair of missing keys with the loaded open level.
  EXPECT_TRUE(save().HasKey("DialySpinTime"));

  // Nothing stored: the current record stays.
  save().DeleteKey("GAME-PROGRESS");
  EventBroker::CallLoadLevelData();
  EXPECT_EQ(levels->progressData, progress);
}

TEST_F(LevelDataTest, CampaignButtonsRedrawInTheMenuOnly) {
  StartLevels();
  DisplayCounter redraws;
  EventBroker::CheckCampaignButtons.Subscribe(&redraws, &DisplayCounter::Heard);
  // The scene is not the menu yet, so opening a level sends no redraw. The same call after the
  // switch sends exactly one.
  EventBroker::CallSetOpenLevelAtIndex(1);
  EXPECT_EQ(redraws.count, 0);
  scene->activeScene = GameSceneManager::Scenes::menu;
  EventBroker::CallSetOpenLevelAtIndex(2);
  EXPECT_EQ(redraws.count, 1);
}

// The search goes up from the given index to the first unlock level without stars. With 14 beaten,
// a search from 0 passes it and finds 29, and one from 30 finds 44. Starting past the end finds
// nothing and answers 0, so 0 here does not name a boss.
TEST_F(LevelDataTest, NextUnlockBossIsTheFirstUnbeatenUnlockLevel) {
  StartLevels();
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(0), 14);
  EXPECT_EQ(EventBroker::CallReturnBossToBeatIndex(), 0);
  EventBroker::CallSetOpenLevelAtIndex(14);
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(3), 14);  // opened, not yet beaten
  EventBroker::CallSetDoneLevelAtIndex(14, Compilation::StarX1);
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(0), 29);  // the next zone's boss
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(30), 44);
  EXPECT_EQ(EventBroker::CallReturnNextUnlockBossIndex(static_cast<int>(levels->levelData.size())), 0);
}

TEST_F(LevelDataTest, FailedSaveChangesNothing) {
  StartLevels();
  EventBroker::CallSetOpenLevelAtIndex(3);
  EventBroker::CallSetBossLevelToBeat(14);
  // A copy, so the calls below cannot change what they are compared with.
  const Ulvren::GameProgressData before = levels->progressData;
  FailWrites(true);
  EventBroker::CallSetOpenLevelAtIndex(4);
  EventBroker::CallSetDoneLevelAtIndex(3, Compilation::StarX3);
  EventBroker::CallSetBossLevelToBeat(29);
  EventBroker::CallSetLevelLoseCount(4, 1);
  EXPECT_EQ(levels->progressData, before);
  EXPECT_EQ(EventBroker::CallReturnOpenLevel(), 3);
  EXPECT_EQ(scene->currentOpenLevel, 3);
  FailWrites(false);
  Reopen();
  EXPECT_EQ(Stored(), before);
  // Still 14 and not 29: the separate boss key must not run ahead of a record that failed to save.
  EXPECT_EQ(save().GetInt("CURRENT-BOSS-INDEX").value, 14);
}

// openLevel alone could be read, but one bad field makes the whole record unreadable. The setters
// then refuse to save, since writing the manager's fresh record would wipe out the player's
// progress. The boss key is held back with it.
TEST_F(LevelDataTest, UnreadableProgressIsNeverWrittenOver) {
  save().SetJson("GAME-PROGRESS", {{"openLevel", 40}, {"levelProgress", "all of them"}});
  StartLevels();
  EventBroker::CallLoadLevelData();
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "GAME-PROGRESS"));
  EventBroker::CallSetOpenLevelAtIndex(0);
  EventBroker::CallSetBossLevelToBeat(14);
  EXPECT_EQ(save().GetJson("GAME-PROGRESS").value, (nlohmann::json{{"openLevel", 40}, {"levelProgress", "all of them"}}));
  EXPECT_FALSE(save().HasKey("CURRENT-BOSS-INDEX"));
}

// No CallLoadLevelData comes first here, so the setter cannot rely on an earlier load having
// noticed the bad record.
TEST_F(LevelDataTest, UnreadableProgressIsKeptEvenWhenNeverLoaded) {
  save().SetJson("GAME-PROGRESS", nlohmann::json::array());
  StartLevels();
  EventBroker::CallSetOpenLevelAtIndex(0);
  EXPECT_EQ(save().GetJson("GAME-PROGRESS").value, nlohmann::json::array());
}

}  // namespace
