#pragma once
// The typed access layer over the save file for balances, level progress, the special-car stock,
// the menu tutorial and the garage story, and the repair of missing save keys (CheckGameData).
// Every save writes through to the file before it returns.
//
// One instance for the whole run, reached through DataManager::instance: the first one becomes
// the instance and survives scene loads; a later one removes its own component.
//
// Failures: a save that does not reach the disk changes nothing (the save file keeps memory and
// disk equal) and answers failure with the report "data save/load error". A load tells a missing
// key (answered with its report text, never an error) from a stored value that cannot be read:
// the latter is logged at error level as "data save/load error" and answered with no report;
// callers that need to know pass a SaveStatus to fill, so that they never write a default over a
// value that is there but could not be read.

#include "foundation/data/ConfigRecords.h"
#include "foundation/data/GarageStoryRecords.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/Responses.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/storage/SaveFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DataManager : public engine::Component {
 public:
  static engine::Handle<DataManager> instance;
  // The instance, or nullptr after an error line naming `caller`.
  static DataManager* Find(const char* caller);

  static constexpr const char* gameProgressDataID = "GAME-PROGRESS";
  static constexpr const char* narrativeProgressDataID = "NARRATIVE-PROGRESS";
  static constexpr const char* questChestProgressDataID = "QUEST-CHEST-PROGRESS";
  static constexpr const char* questDoneID = "QUEST-DONE";
  static constexpr const char* questPanelStateID = "QUEST-PANEL-STATE";
  // Balances are kept under this prefix followed by the currency's name ("currencyCoin").
  static constexpr const char* currencyPrefix = "currency";
  // The report of a save that did not reach the disk, and the start of every error line.
  static constexpr const char* saveLoadError = "data save/load error";

  // ---- balances
  // Saves the balance under "currency" + id: success true with the balance and report "". When
  // the save fails: success false, the balance that stays stored, report "data save/load error".
  Ulvren::CurrencyRespone SaveCurrencyWithID(int newBalance, const std::string& id);
  // Missing: success false, 0, "Returned 0 for Currency: <id> , Currency Not Found". Found:
  // success true, the balance, "Currency Loaded With Success, Currency: <id>". Unreadable:
  // logged; success false, 0, no report.
  Ulvren::CurrencyRespone LoadCurrencyWithID(const std::string& id, engine::SaveStatus* status = nullptr);

  // ---- level progress, under "GAME-PROGRESS"
  Ulvren::KeyValueDataResponse<Ulvren::GameProgressData> LoadGameProgressData(engine::SaveStatus* status = nullptr);
  // Saves the record whole; false when the save failed.
  bool SaveGameProgressData(const Ulvren::GameProgressData& data);

  // ---- special-car stock, under the car's key
  Ulvren::KeyValueDataResponse<int> LoadSpecialCarWithID(const std::string& key, engine::SaveStatus* status = nullptr);
  // Success true with the count, the key and report ""; a failed save: success false, the count
  // that stays stored, report "data save/load error".
  Ulvren::KeyValueDataResponse<int> SaveSpecialCarWithID(int newValue, const std::string& key);

  // ---- menu tutorial (the game always passes "MenuTutorial")
  using MenuTutorialList = std::vector<Ulvren::TutorialMenuData>;
  Ulvren::KeyValueDataResponse<MenuTutorialList> LoadMenuTutorialDataWithID(const std::string& key,
                                                                             engine::SaveStatus* status = nullptr);
  Ulvren::KeyValueDataResponse<MenuTutorialList> SaveMenuTutorialDataWithID(const MenuTutorialList& newValue,
                                                                            const std::string& key);

  // ---- garage story
  // The choices of a car stage, as their JSON text under the stage's id.
  bool SaveNarrativeProgressData(const std::string& stageID, const CarQuestSave& data);
  // The chosen sprite of a garage item, as the JSON text of its reference under the item's id.
  bool SaveNarrativeProgressData(const std::string& questId, const bus::SpriteRef& sprite);
  // False (and no data) when the key is missing or its text cannot be read as the record.
  bool TryLoadNarrativeProgressData(const std::string& iD, std::optional<CarQuestSave>& data);
  // True with the reference, which may itself be empty, when one is stored.
  bool TryLoadNarrativeProgressData(const std::string& iD, std::optional<bus::SpriteRef>& data);
  // Callback forms of the two loads. A stored text that cannot be read goes to the failure
  // callback too, after an error line.
  void TryLoadNarrativeProgressData(const std::string& iD,
                                    const std::function<void(const CarQuestSave&, const std::string&)>& onSuccess,
                                    const std::function<void(const std::string&)>& onFailure);
  void TryLoadNarrativeProgressData(const std::string& iD,
                                    const std::function<void(const bus::SpriteRef&, const std::string&)>& onSuccess,
                                    const std::function<void(const std::string&)>& onFailure);

  // The story position, under "NARRATIVE-PROGRESS".
  bool SaveCurrentNarrativeProgressState(const CurrentQuestData& data);
  void TryLoadCurrentNarrativeProgressState(const std::function<void(const CurrentQuestData&, const std::string&)>& onSuccess,
                                            const std::function<void(const std::string&)>& onFailure);
  bool TryLoadCurrentNarrativeProgressState(std::optional<CurrentQuestData>& data);

  // The quest chest and its progress, under "QUEST-CHEST-PROGRESS". True only when a chest is
  // set; the stored progress is given also when none is. Missing or unreadable: none, 0, false.
  bool TryLoadQuestChestProgressData(std::optional<QuestChestData>& currentChest, int& currentProgress);
  // No chest with 0 clears the chest.
  bool SaveCurrentQuestChestProgressData(const std::optional<QuestChestData>& currentChest, int currentProgress);

  // Garage quests done, under "QUEST-DONE"; missing or unreadable: 0, false.
  bool TryLoadNumberOfQuestsDone(int& numberOfQuests);
  bool SaveNumberOfQuestsDone(int numberOfQuests);
  // Whether the wrenches of the current garage quest are paid, under "QUEST-PANEL-STATE".
  bool SaveQuestPanelState(bool wasShown);
  bool TryLoadQuestPanelState();

  // Deletes the key when it exists; false when the deletion did not reach the disk.
  bool DeleteSavedKey(const std::string& id);

  // ---- repair
  // Unlocks special cars that the open level should have unlocked, then saves the default of
  // every menu key that is missing. Run twice, it writes nothing the second time.
  void CheckGameData();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Writes the error line of a load that found a value it could not read.
  static void LogUnreadable(const std::string& key, engine::SaveStatus status);
  static void LogSaveFailed(const std::string& key);
};
