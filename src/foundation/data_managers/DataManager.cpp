/*
 * Keeps the player's balances, level progress, cars, tutorial state and garage story in the save
 * file, one key for each record. The helpers at the top turn a stored value into a typed one with
 * a status; the load methods then turn that status into an answer, a bool or a callback. A key
 * that was never written is an ordinary outcome, while an unreadable one is logged and left in the
 * file. A failed write is logged and reported to the caller. Awake registers the one living
 * instance that Find hands out, and CheckGameData fills in missing keys and opens cars that are
 * due.
 */
#include "foundation/data_managers/DataManager.h"

#include "foundation/data/JsonFields.h"
#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <nlohmann/json.hpp>

#include <array>
#include <exception>
#include <variant>
#include <vector>

using Ulvren::CurrencyRespone;
using Ulvren::KeyValueDataResponse;

namespace {

// These three names are part of the stored format. Records already saved under the old name would
// read as Unreadable after a change.
constexpr const char* kSpriteField = "sprite";
constexpr const char* kChestField = "chest";
constexpr const char* kProgressField = "progress";

// Asked for again at each use, so no reference to the save file is kept between calls.
engine::SaveFile& Save() { return engine::Storage::Save(); }

// The status is optional for callers of the load methods; a null pointer means they did not ask
// for it.
void SetStatus(engine::SaveStatus* out, engine::SaveStatus status) {
  if (out != nullptr) *out = status;
}

// A stored record: its JSON read back into T. Unreadable when the JSON does not fit T.
template <class T>
engine::SaveRead<T> ReadRecord(const std::string& key) {
  // The stored status is copied first, so a missing or unreadable key returns at once with its own
  // status and a default T.
  engine::SaveRead<nlohmann::json> stored = Save().GetJson(key);
  engine::SaveRead<T> read;
  read.status = stored.status;
  if (!stored.ok()) return read;
  try {
    // The conversion throws when a field is absent or has the wrong type, depending on T's own
    // reader; the catch below turns that into a status.
    read.value = stored.value.template get<T>();
  } catch (const std::exception&) {
    read.status = engine::SaveStatus::Unreadable;
    read.value = T{};
  }
  return read;
}

// A record kept as its JSON text (the garage story's): Missing, Unreadable (the text is not the
// record's JSON, or "null" where a record must be), or Ok.
template <class T>
engine::SaveRead<T> ReadRecordText(const std::string& key) {
  // Two steps can fail here: fetching the string, which keeps the save file's status, and parsing
  // it, which becomes Unreadable.
  engine::SaveRead<std::string> text = Save().GetString(key);
  engine::SaveRead<T> read;
  read.status = text.status;
  if (!text.ok()) return read;
  try {
    engine::JsonText::Result parsed = engine::JsonText::Parse(text.value);
    // Thrown only to reach the catch below, so bad text and JSON of the wrong shape end in the
    // same way.
    if (!parsed.ok) throw std::runtime_error(parsed.error);
    const nlohmann::json& json = parsed.value;
    // The text "null" parses without error, so it has to be turned away separately before T's
    // reader sees it.
    if (json.is_null()) throw std::runtime_error("no record");
    read.value = json.template get<T>();
  } catch (const std::exception&) {
    read.status = engine::SaveStatus::Unreadable;
    read.value = T{};
  }
  return read;
}

// Reads the small object written by the sprite overload of SaveNarrativeProgressData, for example
// {"sprite":"door"}, and gives back "door".
engine::SaveRead<bus::SpriteRef> ReadSpriteText(const std::string& key) {
  engine::SaveRead<std::string> text = Save().GetString(key);
  engine::SaveRead<bus::SpriteRef> read;
  read.status = text.status;
  if (!text.ok()) return read;
  try {
    engine::JsonText::Result parsed = engine::JsonText::Parse(text.value);
    if (!parsed.ok) throw std::runtime_error(parsed.error);
    const nlohmann::json& json = parsed.value;
    auto field = json.find(kSpriteField);
    // The order matters: the iterator is compared with end() before it is followed. On a value
    // that is no object, find() returns end() too.
    if (!json.is_object() || field == json.end() || !field->is_string()) throw std::runtime_error("no reference");
    read.value = field->get<std::string>();
  } catch (const std::exception&) {
    read.status = engine::SaveStatus::Unreadable;
  }
  return read;
}

// The progress stands apart from the chest because it can be stored while there is no chest.
struct QuestChestProgress {
  std::optional<QuestChestData> chest;
  int progress = 0;
};

// Both fields must be present, but the chest may be null: {"chest":null,"progress":3} is a
// readable record with an empty chest and progress 3.
engine::SaveRead<QuestChestProgress> ReadQuestChest(const std::string& key) {
  engine::SaveRead<nlohmann::json> stored = Save().GetJson(key);
  engine::SaveRead<QuestChestProgress> read;
  read.status = stored.status;
  if (!stored.ok()) return read;
  try {
    const nlohmann::json& json = stored.value;
    // at() throws when the field is absent or the value is not an object, which makes the whole
    // record Unreadable.
    const nlohmann::json& chest = json.at(kChestField);
    const nlohmann::json& progress = json.at(kProgressField);
    // Without this test get<int>() would quietly cut 2.5 down to 2.
    if (!progress.is_number_integer()) throw std::runtime_error("progress is not a whole number");
    if (!chest.is_null()) read.value.chest = chest.get<QuestChestData>();
    read.value.progress = progress.get<int>();
  } catch (const std::exception&) {
    read.status = engine::SaveStatus::Unreadable;
    // The chest may already be filled when reading the progress fails, so both are cleared
    // together.
    read.value = {};
  }
  return read;
}

// The menu keys that must exist, with their defaults, in the order they are repaired.
struct DefaultKey {
  const char* key;
  // The held type picks the setter in CheckGameData: a bool goes to SetBool, a text to SetString.
  std::variant<bool, const char*> value;
};
const std::array<DefaultKey, 6> kDefaults{{
    {"GarageUnlocked", false},
    {"DialySpinUnlocked", false},
    {"DialySpinTime", "READY"},
    {"CURRENT-KEY-ANIMATED", true},
    {"ENERGY-INFINITE-TIME", ""},
    {"WATCHED-AD", false},
}};

// Special cars that open with the campaign: above this open level a locked car is unlocked.
struct CarUnlock {
  Ulvren::SpecialCarType type;
  // The limit itself does not count: with 10, the car opens from open level 11.
  int openLevelAbove;
};
// Highest limit first, which gives the repair order. At open level 43, Police, Clown and Joker are
// due and TowTruck is not.
const std::array<CarUnlock, 4> kCarUnlocks{{
    {Ulvren::SpecialCarType::TowTruck, 55},
    {Ulvren::SpecialCarType::Police, 42},
    {Ulvren::SpecialCarType::Clown, 24},
    {Ulvren::SpecialCarType::Joker, 10},
}};

}  // namespace

engine::Handle<DataManager> DataManager::instance;

// Gives null, after logging the caller's name, when no instance is alive; callers must test the
// result.
DataManager* DataManager::Find(const char* caller) {
  DataManager* data = instance.Get();
  if (data == nullptr) engine::Log::Error("{}: no DataManager; the save file cannot be reached", caller);
  return data;
}

void DataManager::Awake() {
  // A second DataManager removes itself and leaves the registered one in charge. It returns before
  // touching the handle.
  if (instance.IsValid()) {
    engine().Destroy(this);
    return;
  }
  instance = engine::MakeHandle(this);
  // Keeps the object through scene changes, so the registered instance stays reachable from the
  // next scene.
  engine().DontDestroyOnLoad(gameObject());
}

void DataManager::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here; without the comparison it would clear
  // the handle of the living instance.
  if (instance.Get() == this) instance.Reset();
}

// Only logs. Nothing is written over the key, so its stored data is still there afterwards.
void DataManager::LogUnreadable(const std::string& key, engine::SaveStatus status) {
  engine::Log::Error("{}: the stored \"{}\" cannot be read ({}); it is left as it is", saveLoadError, key,
                     engine::ToString(status));
}

void DataManager::LogSaveFailed(const std::string& key) {
  engine::Log::Error("{}: \"{}\" could not be saved; it keeps its stored value", saveLoadError, key);
}

// ---------------------------------------------------------------- balances

CurrencyRespone DataManager::SaveCurrencyWithID(int newBalance, const std::string& id) {
  const std::string key = currencyPrefix + id;
  if (!Save().SetInt(key, newBalance)) {
    LogSaveFailed(key);
    // The answer carries the balance still stored, not the one requested: with 100 stored and a
    // failed save of 150 it is false, 100. An unreadable balance counts as 0.
    return CurrencyRespone(false, Save().GetInt(key).valueOr(0), saveLoadError);
  }
  return CurrencyRespone(true, newBalance);
}

CurrencyRespone DataManager::LoadCurrencyWithID(const std::string& id, engine::SaveStatus* status) {
  const std::string key = currencyPrefix + id;
  engine::SaveRead<int> read = Save().GetInt(key);
  SetStatus(status, read.status);
  // A missing balance and an unreadable one both answer false and 0; they differ in the report,
  // which only the missing one has, and in `status`.
  if (read.missing()) return CurrencyRespone(false, 0, "Returned 0 for Currency: " + id + " , Currency Not Found");
  if (!read.ok()) {
    LogUnreadable(key, read.status);
    return CurrencyRespone();
  }
  return CurrencyRespone(true, read.value, "Currency Loaded With Success, Currency: " + id);
}

// ---------------------------------------------------------------- level progress

KeyValueDataResponse<Ulvren::GameProgressData> DataManager::LoadGameProgressData(engine::SaveStatus* status) {
  engine::SaveRead<Ulvren::GameProgressData> read = ReadRecord<Ulvren::GameProgressData>(gameProgressDataID);
  SetStatus(status, read.status);
  // Starts with neither key nor report. A missing record adds only the report, an unreadable one
  // adds nothing.
  KeyValueDataResponse<Ulvren::GameProgressData> answer;
  if (read.missing()) {
    answer.report = "game progress data load fail due to ==> key not found";
  } else if (!read.ok()) {
    LogUnreadable(gameProgressDataID, read.status);
  } else {
    answer = KeyValueDataResponse<Ulvren::GameProgressData>(true, std::move(read.value), gameProgressDataID);
    // Replaces the empty report that the three-value constructor has just set.
    answer.report = "game progress data loaded with success";
  }
  return answer;
}

bool DataManager::SaveGameProgressData(const Ulvren::GameProgressData& data) {
  if (Save().SetRecord(gameProgressDataID, data)) return true;
  LogSaveFailed(gameProgressDataID);
  return false;
}

// ---------------------------------------------------------------- special cars

KeyValueDataResponse<int> DataManager::LoadSpecialCarWithID(const std::string& key, engine::SaveStatus* status) {
  // The key is used exactly as given, without the prefix that balances get.
  engine::SaveRead<int> read = Save().GetInt(key);
  SetStatus(status, read.status);
  KeyValueDataResponse<int> answer;
  // Set before the outcome is known, so the answer for a missing car still names its key.
  answer.key = key;
  if (read.missing()) {
    answer.report = "Special car load fail due to ==> key not found, Car: " + key;
  } else if (!read.ok()) {
    LogUnreadable(key, read.status);
    // Takes the key back, leaving an unreadable car with the plain default answer.
    answer.key.reset();
  } else {
    answer = KeyValueDataResponse<int>(true, read.value, key);
    answer.report = "Special car loaded with success, Car: " + key;
  }
  return answer;
}

KeyValueDataResponse<int> DataManager::SaveSpecialCarWithID(int newValue, const std::string& key) {
  if (!Save().SetInt(key, newValue)) {
    LogSaveFailed(key);
    // As with balances, a failed save answers with the count still stored, or 0 if that cannot be
    // read.
    KeyValueDataResponse<int> answer(false, Save().GetInt(key).valueOr(0), key);
    answer.report = saveLoadError;
    return answer;
  }
  return KeyValueDataResponse<int>(true, newValue, key);
}

// ---------------------------------------------------------------- menu tutorial

KeyValueDataResponse<DataManager::MenuTutorialList> DataManager::LoadMenuTutorialDataWithID(const std::string& key,
                                                                                          engine::SaveStatus* status) {
  engine::SaveRead<MenuTutorialList> read = ReadRecord<MenuTutorialList>(key);
  SetStatus(status, read.status);
  KeyValueDataResponse<MenuTutorialList> answer;
  if (read.missing()) {
    // The answer's key stays empty here, unlike that of a missing special car.
    answer.report = "Menu Tutorial load fail due to ==> key not found";
  } else if (!read.ok()) {
    LogUnreadable(key, read.status);
  } else {
    answer = KeyValueDataResponse<MenuTutorialList>(true, std::move(read.value), key);
    answer.report = "Menu Tutorial Data loaded with success";
  }
  return answer;
}

KeyValueDataResponse<DataManager::MenuTutorialList> DataManager::SaveMenuTutorialDataWithID(
    const MenuTutorialList& newValue, const std::string& key) {
  if (!Save().SetRecord(key, newValue)) {
    LogSaveFailed(key);
    // Here the failed answer returns the list the caller passed in, not the stored one, so its
    // value is no evidence of what the file holds.
    KeyValueDataResponse<MenuTutorialList> answer(false, newValue, key);
    answer.report = saveLoadError;
    return answer;
  }
  return KeyValueDataResponse<MenuTutorialList>(true, newValue, key);
}

// ---------------------------------------------------------------- garage story

bool DataManager::SaveNarrativeProgressData(const std::string& stageID, const CarQuestSave& data) {
  // Stored as a JSON text through SetString, so it has to be read back with ReadRecordText and not
  // with ReadRecord.
  nlohmann::json json = data;
  if (Save().SetString(stageID, json.dump())) return true;
  LogSaveFailed(stageID);
  return false;
}

bool DataManager::SaveNarrativeProgressData(const std::string& questId, const bus::SpriteRef& sprite) {
  // The reference is wrapped in an object under the field that ReadSpriteText looks for.
  nlohmann::json json = {{kSpriteField, sprite}};
  if (Save().SetString(questId, json.dump())) return true;
  LogSaveFailed(questId);
  return false;
}

bool DataManager::TryLoadNarrativeProgressData(const std::string& iD, std::optional<CarQuestSave>& data) {
  // Emptied first, so after a false return the caller holds no value from an earlier load.
  data.reset();
  engine::SaveRead<CarQuestSave> read = ReadRecordText<CarQuestSave>(iD);
  if (read.failed()) LogUnreadable(iD, read.status);
  if (!read.ok()) return false;
  data = std::move(read.value);
  return true;
}

// The overload is chosen by the type of `data`, so the caller must know which kind of record was
// saved under this key.
bool DataManager::TryLoadNarrativeProgressData(const std::string& iD, std::optional<bus::SpriteRef>& data) {
  data.reset();
  engine::SaveRead<bus::SpriteRef> read = ReadSpriteText(iD);
  if (read.failed()) LogUnreadable(iD, read.status);
  if (!read.ok()) return false;
  data = std::move(read.value);
  return true;
}

// At most one callback runs, before this method returns. The record passed to onSuccess is a local
// one: a callback that needs it later must copy it.
void DataManager::TryLoadNarrativeProgressData(const std::string& iD,
                                               const std::function<void(const CarQuestSave&, const std::string&)>& onSuccess,
                                               const std::function<void(const std::string&)>& onFailure) {
  engine::SaveRead<CarQuestSave> read = ReadRecordText<CarQuestSave>(iD);
  if (read.ok()) {
    // Either callback may be left empty; calling an empty std::function would throw.
    if (onSuccess) onSuccess(read.value, " car quest data loaded with success");
    return;
  }
  if (read.failed()) LogUnreadable(iD, read.status);
  if (onFailure)
    onFailure(read.missing() ? "car quest data load fail due to ==> key not found"
                             : "car quest data load fail due to ==> data cannot be read");
}

// Differs from the overload above only in the record type that onSuccess takes. A lambda with auto
// parameters would fit both and not compile.
void DataManager::TryLoadNarrativeProgressData(const std::string& iD,
                                               const std::function<void(const bus::SpriteRef&, const std::string&)>& onSuccess,
                                               const std::function<void(const std::string&)>& onFailure) {
  engine::SaveRead<bus::SpriteRef> read = ReadSpriteText(iD);
  if (read.ok()) {
    if (onSuccess) onSuccess(read.value, " garage quest data loaded with success");
    return;
  }
  // The log entry is written before the callback, so it is there whatever the callback does.
  if (read.failed()) LogUnreadable(iD, read.status);
  if (onFailure)
    onFailure(read.missing() ? "garage quest data load fail due to ==> key not found"
                             : "garage quest data load fail due to ==> data cannot be read");
}

bool DataManager::SaveCurrentNarrativeProgressState(const CurrentQuestData& data) {
  // Goes through SetRecord, unlike the per-stage records above, and is therefore read with
  // ReadRecord.
  if (Save().SetRecord(narrativeProgressDataID, data)) return true;
  LogSaveFailed(narrativeProgressDataID);
  return false;
}

void DataManager::TryLoadCurrentNarrativeProgressState(
    const std::function<void(const CurrentQuestData&, const std::string&)>& onSuccess,
    const std::function<void(const std::string&)>& onFailure) {
  engine::SaveRead<CurrentQuestData> read = ReadRecord<CurrentQuestData>(narrativeProgressDataID);
  if (read.ok()) {
    if (onSuccess) onSuccess(read.value, " garage quest data loaded with success");
    return;
  }
  if (read.failed()) LogUnreadable(narrativeProgressDataID, read.status);
  if (onFailure)
    onFailure(read.missing() ? "garage quest data load fail due to ==> key not found"
                             : "garage quest data load fail due to ==> data cannot be read");
}

bool DataManager::TryLoadCurrentNarrativeProgressState(std::optional<CurrentQuestData>& data) {
  data.reset();
  engine::SaveRead<CurrentQuestData> read = ReadRecord<CurrentQuestData>(narrativeProgressDataID);
  if (read.failed()) LogUnreadable(narrativeProgressDataID, read.status);
  if (!read.ok()) return false;
  data = std::move(read.value);
  return true;
}

// False can also mean that the record was read but holds no chest; currentProgress then still has
// the stored number. Only a missing or unreadable record leaves it at 0.
bool DataManager::TryLoadQuestChestProgressData(std::optional<QuestChestData>& currentChest, int& currentProgress) {
  currentChest.reset();
  currentProgress = 0;
  engine::SaveRead<QuestChestProgress> read = ReadQuestChest(questChestProgressDataID);
  if (read.failed()) LogUnreadable(questChestProgressDataID, read.status);
  if (!read.ok()) return false;
  currentChest = std::move(read.value.chest);
  currentProgress = read.value.progress;
  return currentChest.has_value();
}

bool DataManager::SaveCurrentQuestChestProgressData(const std::optional<QuestChestData>& currentChest,
                                                    int currentProgress) {
  nlohmann::json json = nlohmann::json::object();
  // An absent chest is written as an explicit null, because ReadQuestChest rejects a record
  // without the field.
  json[kChestField] = currentChest ? nlohmann::json(*currentChest) : nlohmann::json(nullptr);
  json[kProgressField] = currentProgress;
  if (Save().SetJson(questChestProgressDataID, json)) return true;
  LogSaveFailed(questChestProgressDataID);
  return false;
}

bool DataManager::TryLoadNumberOfQuestsDone(int& numberOfQuests) {
  engine::SaveRead<int> read = Save().GetInt(questDoneID);
  if (read.failed()) LogUnreadable(questDoneID, read.status);
  // The count is set in every case, to 0 when there is nothing to read; the return value tells a
  // stored 0 from a missing one.
  numberOfQuests = read.valueOr(0);
  return read.ok();
}

bool DataManager::SaveNumberOfQuestsDone(int numberOfQuests) {
  if (Save().SetInt(questDoneID, numberOfQuests)) return true;
  LogSaveFailed(questDoneID);
  return false;
}

bool DataManager::SaveQuestPanelState(bool wasShown) {
  if (Save().SetBool(questPanelStateID, wasShown)) return true;
  LogSaveFailed(questPanelStateID);
  return false;
}

// Returns the state itself, not whether loading worked: a missing or unreadable key counts as not
// shown.
bool DataManager::TryLoadQuestPanelState() {
  engine::SaveRead<bool> read = Save().GetBool(questPanelStateID);
  if (read.failed()) LogUnreadable(questPanelStateID, read.status);
  return read.valueOr(false);
}

bool DataManager::DeleteSavedKey(const std::string& id) {
  // A key that is not there is already in the wanted state, so deleting it twice succeeds both
  // times.
  if (!Save().HasKey(id)) return true;
  if (Save().DeleteKey(id)) return true;
  engine::Log::Error("{}: \"{}\" could not be deleted", saveLoadError, id);
  return false;
}

// ---------------------------------------------------------------- repair

void DataManager::CheckGameData() {
  using Ulvren::SpecialCarType;
  // Asked in the cars' own order, repaired from the last to open down to the first.
  const int joker = EventBroker::CallGetSpecialCar(SpecialCarType::Joker);
  const int clown = EventBroker::CallGetSpecialCar(SpecialCarType::Clown);
  const int police = EventBroker::CallGetSpecialCar(SpecialCarType::Police);
  const int towTruck = EventBroker::CallGetSpecialCar(SpecialCarType::TowTruck);
  // All counts and the open level are taken before the first car is added, so the additions cannot
  // change what the loop decides.
  const int openLevel = EventBroker::CallReturnOpenLevel();

  for (const CarUnlock& unlock : kCarUnlocks) {
    int count = unlock.type == SpecialCarType::Joker    ? joker
                : unlock.type == SpecialCarType::Clown  ? clown
                : unlock.type == SpecialCarType::Police ? police
                                                        : towTruck;
    // A negative count marks a locked car. Adding its opposite brings it to zero, so -1 asks for 1
    // more; a count of 0 or above is left alone, which lets the check run again without handing
    // out cars.
    if (openLevel > unlock.openLevelAbove && count < 0) EventBroker::CallAddSpecialCar(-count, unlock.type);
  }

  // The missing keys in one write.
  engine::SaveFile::Batch defaults(Save());
  // Remembers which keys were set, so that a failed commit can name each of them.
  std::vector<std::string> repaired;
  for (const DefaultKey& entry : kDefaults) {
    // Tests only that the key exists: a stored value is kept whatever it is, and only absent keys
    // get a default.
    if (Save().HasKey(entry.key)) continue;
    // The results of the setters are not looked at, since success is judged once for the whole
    // batch by Commit below.
    std::holds_alternative<bool>(entry.value) ? Save().SetBool(entry.key, std::get<bool>(entry.value))
                                              : Save().SetString(entry.key, std::get<const char*>(entry.value));
    repaired.emplace_back(entry.key);
  }
  // When nothing was missing, the list is empty and even a failed commit logs no key.
  if (!defaults.Commit())
    for (const std::string& key : repaired) LogSaveFailed(key);
}
