/*
 * Answers bus events about the campaign's levels from two members: the level list, read from
 * content in Awake, and the player's record, progressData. A setter copies the record, changes the
 * copy and hands it to Commit, which saves it through DataManager and only then makes it current,
 * so a failed save leaves memory as it was. Getters read memory alone and see stored progress only
 * after LoadGameProgress has replaced the fresh record. A load or a newly opened level ends in
 * UpdateOpenLevelIndex, which passes the open level to GameSceneManager and runs the save repair.
 */
#include "foundation/data_managers/LevelDataManager.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/scene/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <algorithm>

using Ulvren::GameProgressData;
using Ulvren::LevelData;
using Compilation = Ulvren::GameProgressData::Compilation;

namespace {

// Missing is left out on purpose: a new player has no stored record, and the first save must be
// allowed to create it.
bool Unreadable(engine::SaveStatus status) {
  return status == engine::SaveStatus::WrongType || status == engine::SaveStatus::Unreadable;
}

// Looks up with find because the map is const and operator[] would insert; a level without an
// entry counts as 0.
int ValueOr0(const std::unordered_map<int, int>& map, int key) {
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

}  // namespace

// Errors gather in the reader while the fields are read and are judged once at the end, so a list
// with one bad entry is dropped whole instead of being returned in part.
std::optional<std::vector<LevelData>> LevelDataManager::ReadLevelList(const std::string& relativeName) {
  engine::ContentReader reader = engine::ContentReader::Open(relativeName);
  engine::JsonField root = reader.root();
  std::vector<LevelData> levels;
  if (root.exists() && root.ExpectObject()) levels = root.Required<std::vector<LevelData>>("levels");
  if (!reader.LogErrors()) return std::nullopt;
  return levels;
}

void LevelDataManager::Awake() {
  engine().DontDestroyOnLoad(gameObject());
  // When the read fails levelData stays empty: ReturnLevelDataAtIndex then answers nothing for any
  // index and ReturnNextUnlockBossIndex answers 0.
  if (auto levels = ReadLevelList()) levelData = std::move(*levels);

  EventBroker::LoadGameProgress.Subscribe(this, &LevelDataManager::LoadGameProgress);
  EventBroker::ReturnOpenLevel.Subscribe(this, &LevelDataManager::ReturnOpenLevel);
  EventBroker::ReturnLevelDataAtIndex.Subscribe(this, &LevelDataManager::ReturnLevelDataAtIndex);
  EventBroker::ReturnLevelCompilation.Subscribe(this, &LevelDataManager::ReturnLevelCompilation);
  EventBroker::SetOpenLevelAtIndex.Subscribe(this, &LevelDataManager::SetOpenLevelAtIndex);
  EventBroker::SetDoneLevelAtIndex.Subscribe(this, &LevelDataManager::SetDoneLevelAtIndex);
  EventBroker::SetBossLevelToBeat.Subscribe(this, &LevelDataManager::ChangeBossToBeat);
  EventBroker::SetLevelLoseCount.Subscribe(this, &LevelDataManager::SetLevelLoseCount);
  EventBroker::GetLevelLoseCount.Subscribe(this, &LevelDataManager::GetLevelLoseCount);
  // The event says "with help" and the method "without"; both this pair and the field behind it,
  // loseLevelProgresswithHelp, concern the same counter.
  EventBroker::SetLevelLoseWithHelpCount.Subscribe(this, &LevelDataManager::SetLevelLoseWithOutHelpCount);
  EventBroker::GetLevelLoseWithHelpCount.Subscribe(this, &LevelDataManager::GetLevelLoseWithOutHelpCount);
  EventBroker::ReturnBossToBeatIndex.Subscribe(this, &LevelDataManager::ReturnBossLevelToBeat);
  EventBroker::ReturnNextUnlockBossIndex.Subscribe(this, &LevelDataManager::ReturnNextUnlockBossIndex);
  EventBroker::SaveGameProgress.Subscribe(this, &LevelDataManager::SaveGameProgress);
}

// Mirrors the subscriptions of Awake one for one. A handler added there needs its line here too,
// or the bus would keep a subscription to a destroyed component.
void LevelDataManager::OnDestroy() {
  EventBroker::LoadGameProgress.Unsubscribe(this, &LevelDataManager::LoadGameProgress);
  EventBroker::ReturnOpenLevel.Unsubscribe(this, &LevelDataManager::ReturnOpenLevel);
  EventBroker::ReturnLevelDataAtIndex.Unsubscribe(this, &LevelDataManager::ReturnLevelDataAtIndex);
  EventBroker::ReturnLevelCompilation.Unsubscribe(this, &LevelDataManager::ReturnLevelCompilation);
  EventBroker::SetOpenLevelAtIndex.Unsubscribe(this, &LevelDataManager::SetOpenLevelAtIndex);
  EventBroker::SetDoneLevelAtIndex.Unsubscribe(this, &LevelDataManager::SetDoneLevelAtIndex);
  EventBroker::SetBossLevelToBeat.Unsubscribe(this, &LevelDataManager::ChangeBossToBeat);
  EventBroker::SetLevelLoseCount.Unsubscribe(this, &LevelDataManager::SetLevelLoseCount);
  EventBroker::GetLevelLoseCount.Unsubscribe(this, &LevelDataManager::GetLevelLoseCount);
  EventBroker::SetLevelLoseWithHelpCount.Unsubscribe(this, &LevelDataManager::SetLevelLoseWithOutHelpCount);
  EventBroker::GetLevelLoseWithHelpCount.Unsubscribe(this, &LevelDataManager::GetLevelLoseWithOutHelpCount);
  EventBroker::ReturnBossToBeatIndex.Unsubscribe(this, &LevelDataManager::ReturnBossLevelToBeat);
  EventBroker::ReturnNextUnlockBossIndex.Unsubscribe(this, &LevelDataManager::ReturnNextUnlockBossIndex);
  EventBroker::SaveGameProgress.Unsubscribe(this, &LevelDataManager::SaveGameProgress);
}

void LevelDataManager::Start() { UpdateOpenLevelIndex(); }

// The two steps do not depend on each other: without a scene manager the repair still runs, and
// without a DataManager the open level is still mirrored.
void LevelDataManager::UpdateOpenLevelIndex() {
  if (GameSceneManager* scene = GameSceneManager::Instance()) scene->currentOpenLevel = progressData.openLevel;
  if (DataManager* data = DataManager::Find("LevelDataManager")) data->CheckGameData();
}

// The single way a changed record reaches the disk. The order matters: check that the stored
// record is readable, save, register the undo, and replace progressData last.
bool LevelDataManager::Commit(const GameProgressData& next) {
  DataManager* data = DataManager::Find("LevelDataManager");
  if (data == nullptr) return false;
  // The stored record is looked at once, only for its status; the loaded value is dropped. The
  // answer is kept in the two flags, so a refusal lasts until LoadGameProgress reads the key again
  // and refreshes them.
  if (!storedChecked_) {
    engine::SaveStatus status = engine::SaveStatus::Missing;
    data->LoadGameProgressData(&status);
    storedChecked_ = true;
    storedUnreadable_ = Unreadable(status);
  }
  if (storedUnreadable_) {
    engine::Log::Error("{}: the stored \"{}\" cannot be read; the change of progress is refused",
                       DataManager::saveLoadError, DataManager::gameProgressDataID);
    return false;
  }
  if (!data->SaveGameProgressData(next)) return false;
  // In a change set of the save file the record is staged: an undone set puts the old one back.
  engine::Storage::Save().IfUndone([self = engine::MakeHandle(this), before = progressData] {
    // The callback may run after this component is gone, hence the handle instead of a plain
    // pointer. The old record was captured by value before progressData is replaced below, and the
    // mirrored open level has to go back with it.
    LevelDataManager* levels = self.Get();
    if (levels == nullptr) return;
    levels->progressData = before;
    if (GameSceneManager* scene = GameSceneManager::Instance()) scene->currentOpenLevel = before.openLevel;
  });
  progressData = next;
  return true;
}

// ---------------------------------------------------------------- bus handlers

void LevelDataManager::LoadGameProgress() {
  DataManager* data = DataManager::Find("LevelDataManager");
  if (data == nullptr) return;
  engine::SaveStatus status = engine::SaveStatus::Missing;
  Ulvren::KeyValueDataResponse<GameProgressData> loaded = data->LoadGameProgressData(&status);
  // The flags are set before the success check, so a load that fails on an unreadable record
  // already blocks later writes over it.
  storedChecked_ = true;
  storedUnreadable_ = Unreadable(status);
  if (!loaded.success) {
    // Only a missing key carries a report; an unreadable one was logged by DataManager and comes
    // without.
    if (loaded.report) Ulvren::DebuggingFunctions::SendAnalyticsInfo(*loaded.report);
    return;
  }
  progressData = std::move(loaded.value);
  UpdateOpenLevelIndex();
}

std::optional<LevelData> LevelDataManager::ReturnLevelDataAtIndex(int levelIndex) const {
  if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= levelData.size()) return std::nullopt;
  return levelData[static_cast<size_t>(levelIndex)];
}

// A level that was opened but not finished has a stored None and is answered without a report;
// only a level with no entry at all is reported.
Compilation LevelDataManager::ReturnLevelCompilation(int levelIndex) const {
  auto it = progressData.levelProgress.find(levelIndex);
  if (it != progressData.levelProgress.end()) return it->second;
  Ulvren::DebuggingFunctions::SendAnalyticsInfo(
      "Return Level Compilation returned `NONE` ==> level number doesnt exists OR has not been played before by the player");
  return Compilation::None;
}

// Example: with entries for levels 0 and 1, opening 5 finds no entry for 4, so 4, 3 and 2 get one
// star, while 1 keeps what it has because try_emplace never overwrites. If 4 already has an entry,
// nothing below it is filled. Opening 1 fills nothing, since 0 is outside the range.
void LevelDataManager::SetOpenLevelAtIndex(int index) {
  GameProgressData next = progressData;
  // Levels skipped on the way (a jump ahead) count as done with one star; level 0 never does.
  if (index - 1 >= 1 && !next.levelProgress.contains(index - 1))
    for (int level = index - 1; level >= 1; --level) next.levelProgress.try_emplace(level, Compilation::StarX1);
  next.openLevel = index;
  // Opening a level again keeps the stars it already has.
  next.levelProgress.try_emplace(index, Compilation::None);
  // A refused save stops here, so neither the mirrored level nor the menu buttons show a level
  // that was not stored.
  if (!Commit(next)) return;
  UpdateOpenLevelIndex();
  if (GameSceneManager::MenuIsActive()) EventBroker::CallCheckCampaignButtons();
}

// The given stars replace the stored ones even when they are fewer. The log shows index + 1
// because indices start at 0.
void LevelDataManager::SetDoneLevelAtIndex(int index, Compilation stars) {
  GameProgressData next = progressData;
  next.levelProgress[index] = stars;
  engine::Log::Info("level: {} done: {}", index + 1, Ulvren::EnumToText(stars));
  Commit(next);
}

// The boss index is stored twice, in the record and under its own key, and the two must agree. The
// record goes first; if the key then fails, the earlier record is committed again. The copy in
// before is needed because the first Commit has already replaced progressData.
void LevelDataManager::ChangeBossToBeat(int index) {
  const GameProgressData before = progressData;
  GameProgressData next = progressData;
  next.bossLevelToBeat = index;
  if (!Commit(next)) return;
  if (!engine::Storage::Save().SetInt(currentBossIndexKey, index)) {
    engine::Log::Error("{}: \"{}\" could not be saved; the boss to beat stays {}", DataManager::saveLoadError,
                       currentBossIndexKey, before.bossLevelToBeat);
    Commit(before);
    return;
  }
  engine::Log::Info("BOSS INDEX CHANGED JUST NOW FROM LEVEL DATA MANAGER");
}

// Stores the count as given and adds nothing; a caller that counts a loss passes the new total.
void LevelDataManager::SetLevelLoseCount(int index, int loseCount) {
  GameProgressData next = progressData;
  next.loseLevelProgress[index] = loseCount;
  Commit(next);
}

int LevelDataManager::GetLevelLoseCount(int index) const { return ValueOr0(progressData.loseLevelProgress, index); }

void LevelDataManager::SetLevelLoseWithOutHelpCount(int index, int loseCount) {
  GameProgressData next = progressData;
  next.loseLevelProgresswithHelp[index] = loseCount;
  Commit(next);
}

int LevelDataManager::GetLevelLoseWithOutHelpCount(int index) const {
  return ValueOr0(progressData.loseLevelProgresswithHelp, index);
}

// Example: with unlock events on levels 3 and 7 and stars on 3, a search from 0 answers 7 and a
// search from 8 answers 0. A negative start is treated as 0. The answer 0 can also mean level 0
// itself.
int LevelDataManager::ReturnNextUnlockBossIndex(int levelIndex) const {
  for (size_t i = static_cast<size_t>(std::max(0, levelIndex)); i < levelData.size(); ++i) {
    if (!levelData[i].hasUnlockEvent) continue;
    auto it = progressData.levelProgress.find(static_cast<int>(i));
    // An entry holding None is a level opened but not beaten, so it still qualifies like one with
    // no entry.
    if (it != progressData.levelProgress.end() && it->second != Compilation::None) continue;
    engine::Log::Info("next unlock boss index: {}", i);
    return static_cast<int>(i);
  }
  return 0;
}

// Writes the current record again through Commit, so it is refused as well while the stored record
// is unreadable.
void LevelDataManager::SaveGameProgress() { Commit(progressData); }
