#pragma once
// The owner of the campaign's level list and of the player's level progress: the open level,
// the boss level that closes the current zone, the stars of every level and two loss counters
// per level. Reached only through the bus; the record is saved whole under "GAME-PROGRESS"
// through DataManager after every change, and the open level is mirrored into
// GameSceneManager::currentOpenLevel.
//
// The level list is content: "levels.json", {"levels": [{"levelDisplayName", "levelIndex",
// "bossLevel", "hasUnlockEvent"}, ...]}, the entry's position being the level index.
//
// A change whose save fails changes nothing. A stored record that cannot be read is never
// written over: changes are refused (and logged) while it stays unreadable.

#include "foundation/data/LevelData.h"

#include "engine/core/Component.h"

#include <optional>
#include <string>
#include <vector>

class LevelDataManager : public engine::Component {
 public:
  static constexpr const char* levelListFile = "levels.json";
  static constexpr const char* currentBossIndexKey = "CURRENT-BOSS-INDEX";
  static constexpr const char* levelDataID = "LevelData";

  // Reads a level list from the content folder; nothing (after logging every error, each naming
  // the file and the field) when the file is missing or wrong.
  static std::optional<std::vector<Ulvren::LevelData>> ReadLevelList(const std::string& relativeName = levelListFile);

  // The level list, read from content when the manager is created.
  std::vector<Ulvren::LevelData> levelData;
  // The player's progress; a fresh record until progress is loaded.
  Ulvren::GameProgressData progressData;

  // Loads "GAME-PROGRESS" in place of the current record; on failure the current record stays.
  void LoadGameProgress();
  int ReturnOpenLevel() const { return progressData.openLevel; }
  std::optional<Ulvren::LevelData> ReturnLevelDataAtIndex(int levelIndex) const;
  // The stored stars of a level; None (reported) for a level that has none.
  Ulvren::GameProgressData::Compilation ReturnLevelCompilation(int levelIndex) const;
  // Opens `index`: levels skipped on the way get one star, the new level an entry without stars.
  void SetOpenLevelAtIndex(int index);
  void SetDoneLevelAtIndex(int index, Ulvren::GameProgressData::Compilation stars);
  void ChangeBossToBeat(int index);
  void SetLevelLoseCount(int index, int loseCount);
  int GetLevelLoseCount(int index) const;
  void SetLevelLoseWithOutHelpCount(int index, int loseCount);
  int GetLevelLoseWithOutHelpCount(int index) const;
  int ReturnBossLevelToBeat() const { return progressData.bossLevelToBeat; }
  // The first level from `levelIndex` on that has an unlock event and no stars; 0 when none.
  int ReturnNextUnlockBossIndex(int levelIndex) const;
  void SaveGameProgress();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Saves `next` whole; only a saved record replaces progressData.
  bool Commit(const Ulvren::GameProgressData& next);
  void UpdateOpenLevelIndex();

  // Whether the stored record was looked at, and found unreadable.
  bool storedChecked_ = false;
  bool storedUnreadable_ = false;
};
