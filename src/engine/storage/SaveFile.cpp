/*
 * Keeps typed entries in one JSON object in memory and queues the whole object for writing after a
 * change. Setters go through Store and Commit, getters through Find, which checks the type tag
 * before the value is used. While a Batch is open, changes touch only memory and undo_ remembers
 * the earlier values; the end of the outermost Batch either queues one snapshot or puts everything
 * back. Grant uses such a set to make a change and record its key together. Success here means
 * queued, not on disk; work that needs the disk goes through WhenOnDisk.
 */
#include "engine/storage/SaveFile.h"

#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/Paths.h"

#include <cmath>
#include <vector>
#include <limits>

namespace engine {

namespace {

// True when no number anywhere inside `value` is NaN or infinite (walked without recursion, so a
// deeply nested record cannot overflow the stack).
bool AllNumbersFinite(const nlohmann::json& value) {
  std::vector<const nlohmann::json*> open{&value};
  while (!open.empty()) {
    const nlohmann::json* v = open.back();
    open.pop_back();
    if (v->is_number_float() && !std::isfinite(v->get<double>())) return false;
    if (v->is_structured())
      for (const auto& child : *v) open.push_back(&child);
  }
  return true;
}

constexpr const char* kFormat = "zurazor-save";
constexpr int kVersion = 1;

// These words are written into the file, so changing one makes entries stored under the old word
// unreadable.
const char* Tag(SaveValueType type) {
  switch (type) {
    case SaveValueType::Int: return "int";
    case SaveValueType::Float: return "float";
    case SaveValueType::Bool: return "bool";
    case SaveValueType::String: return "string";
    case SaveValueType::Json: return "json";
  }
  return "?";
}

// Accepts an entry such as {"type": "int", "value": 5}. Only the shape and the tag are checked;
// whether the value fits the tag is left to the getters.
std::optional<SaveValueType> TypeOfEntry(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string() || !entry.contains("value")) return std::nullopt;
  const std::string& tag = type->get_ref<const std::string&>();
  // A new type has to be added to this list as well as to Tag, or its entries would be saved but
  // read back as unreadable.
  for (SaveValueType t : {SaveValueType::Int, SaveValueType::Float, SaveValueType::Bool, SaveValueType::String,
                          SaveValueType::Json}) {
    if (tag == Tag(t)) return t;
  }
  return std::nullopt;
}

}  // namespace

const char* ToString(SaveStatus status) {
  switch (status) {
    case SaveStatus::Ok: return "ok";
    case SaveStatus::Missing: return "missing";
    case SaveStatus::WrongType: return "wrong type";
    case SaveStatus::Unreadable: return "unreadable";
  }
  return "?";
}

const char* ToString(SaveValueType type) { return Tag(type); }

SaveFile::SaveFile(std::filesystem::path file, std::shared_ptr<FileWriter> writer)
    : file_(std::move(file), "save file", std::move(writer)) {
  Reload();
}

std::filesystem::path SaveFile::DefaultPath() { return Paths::DataFolder() / "save.json"; }

void SaveFile::Reload() {
  // undo_ holds values from the document now in memory; loading another one under it would make an
  // undo mix the two.
  if (inBatch()) {
    Log::Error("save file: a reload inside a change set is refused; the change set fails");
    batchFailed_ = true;
    return;
  }
  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  loadStatus_ = load.status;
  values_ = std::move(load.document);
}

bool SaveFile::HasKey(std::string_view key) const { return values_.contains(key); }

// Answers nothing both for a missing key and for an entry that cannot be read; HasKey tells the
// two apart.
std::optional<SaveValueType> SaveFile::TypeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return TypeOfEntry(*it);
}

std::vector<std::string> SaveFile::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (auto it = values_.begin(); it != values_.end(); ++it) keys.push_back(it.key());
  return keys;
}

bool SaveFile::Store(std::string_view key, SaveValueType type, nlohmann::json value) {
  nlohmann::json entry = {{"type", Tag(type)}, {"value", std::move(value)}};
  return Commit(key, std::move(entry), "save");
}

bool SaveFile::Commit(std::string_view key, std::optional<nlohmann::json> entry, const char* action) {
  const std::string name(key);
  // Inside a set, true only means the change was accepted in memory. Whether it is kept is settled
  // when the outermost Batch ends.
  if (inBatch()) {
    // This has to come before the change, while values_ still holds the old entry.
    RememberForUndo(name);
    if (entry) {
      values_[name] = std::move(*entry);
    } else {
      values_.erase(name);
    }
    return true;
  }
  // The change is made in memory and the whole file handed to the background writer; only what is
  // known here (a file that may not be written over, a text that is not UTF-8) refuses it.
  std::optional<nlohmann::json> previous;
  if (auto it = values_.find(name); it != values_.end()) previous = *it;
  if (entry) {
    values_[name] = std::move(*entry);
  } else {
    values_.erase(name);
  }
  FileWriteResult queued = file_.QueueValues(kFormat, kVersion, values_);
  if (!queued.ok) {
    // A key that existed gets its old entry back and a new one is erased, so memory again matches
    // the last snapshot that was accepted.
    if (previous) {
      values_[name] = std::move(*previous);
    } else {
      values_.erase(name);
    }
    Log::Error("save file: could not {} \"{}\": {}", action, name, queued.error);
    return false;
  }
  return true;
}

bool SaveFile::SetInt(std::string_view key, int value) { return Store(key, SaveValueType::Int, value); }

bool SaveFile::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Error("save file: could not save \"{}\": a float that is not finite cannot be stored", key);
    // Failing the open set as well means a caller that ignores the false cannot commit the rest
    // without this value.
    return RefuseInBatch();
  }
  return Store(key, SaveValueType::Float, value);
}

bool SaveFile::SetBool(std::string_view key, bool value) { return Store(key, SaveValueType::Bool, value); }

bool SaveFile::SetString(std::string_view key, std::string_view value) {
  return Store(key, SaveValueType::String, std::string(value));
}

bool SaveFile::SetJson(std::string_view key, const nlohmann::json& value) {
  // A discarded value is what the JSON parser returns for bad text when exceptions are turned off.
  if (value.is_discarded()) {
    Log::Error("save file: could not save \"{}\": no record given", key);
    return RefuseInBatch();
  }
  // JSON has no NaN or infinity: the file would get null there and the record would no longer
  // read after a restart.
  if (!AllNumbersFinite(value)) {
    Log::Error("save file: could not save \"{}\": the record holds a number that is not finite", key);
    return RefuseInBatch();
  }
  return Store(key, SaveValueType::Json, value);
}

// A date is stored as ISO 8601 text with the string tag, so TypeOf answers String for it and
// GetString reads it too.
bool SaveFile::SetDate(std::string_view key, const DateTime& date) { return SetString(key, date.ToIso8601()); }

// The pointer returned leads into values_, so it must not be used after the store has changed. A
// null result always comes with the reason in `status`.
const nlohmann::json* SaveFile::Find(std::string_view key, SaveValueType type, SaveStatus& status) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    status = SaveStatus::Missing;
    return nullptr;
  }
  std::optional<SaveValueType> stored = TypeOfEntry(*it);
  if (!stored) {
    status = SaveStatus::Unreadable;
    return nullptr;
  }
  if (*stored != type) {
    status = SaveStatus::WrongType;
    return nullptr;
  }
  status = SaveStatus::Ok;
  return &*it->find("value");
}

SaveRead<int> SaveFile::GetInt(std::string_view key) const {
  SaveRead<int> read;
  const nlohmann::json* value = Find(key, SaveValueType::Int, read.status);
  if (value == nullptr) return read;
  bool fits = false;
  if (value->is_number_unsigned()) {
    // The range is checked on the wide type before narrowing: 4294967295 is refused here, where a
    // plain conversion to int would give -1.
    fits = value->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
  } else if (value->is_number_integer()) {
    int64_t v = value->get<int64_t>();
    fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  if (!fits) {
    read.status = SaveStatus::Unreadable;
    return read;
  }
  read.value = value->get<int>();
  return read;
}

SaveRead<float> SaveFile::GetFloat(std::string_view key) const {
  SaveRead<float> read;
  const nlohmann::json* value = Find(key, SaveValueType::Float, read.status);
  if (value == nullptr) return read;
  // A whole number is accepted too, since 3 is a valid float value in JSON. Anything that is not a
  // number becomes NaN, so the one test below refuses it along with real overflows.
  double v = value->is_number() ? value->get<double>() : std::numeric_limits<double>::quiet_NaN();
  // Converting a double beyond the float range is undefined, so a value such as 1e39 is refused
  // before the cast.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    read.status = SaveStatus::Unreadable;
    return read;
  }
  read.value = static_cast<float>(v);
  return read;
}

SaveRead<bool> SaveFile::GetBool(std::string_view key) const {
  SaveRead<bool> read;
  const nlohmann::json* value = Find(key, SaveValueType::Bool, read.status);
  if (value == nullptr) return read;
  if (!value->is_boolean()) {
    read.status = SaveStatus::Unreadable;
    return read;
  }
  read.value = value->get<bool>();
  return read;
}

SaveRead<std::string> SaveFile::GetString(std::string_view key) const {
  SaveRead<std::string> read;
  const nlohmann::json* value = Find(key, SaveValueType::String, read.status);
  if (value == nullptr) return read;
  if (!value->is_string()) {
    read.status = SaveStatus::Unreadable;
    return read;
  }
  read.value = value->get<std::string>();
  return read;
}

// Hands out a copy of the record, which stays valid when the store changes. A stored null is a
// valid record and reads as Ok.
SaveRead<nlohmann::json> SaveFile::GetJson(std::string_view key) const {
  SaveRead<nlohmann::json> read;
  const nlohmann::json* value = Find(key, SaveValueType::Json, read.status);
  if (value != nullptr) read.value = *value;
  return read;
}

SaveRead<DateTime> SaveFile::GetDate(std::string_view key) const {
  SaveRead<std::string> text = GetString(key);
  SaveRead<DateTime> read;
  // A missing key or another type is passed on as it is; text that is there but does not parse as
  // a date becomes Unreadable.
  read.status = text.status;
  if (!text.ok()) return read;
  std::optional<DateTime> date = DateTime::Parse(text.value);
  if (!date) {
    read.status = SaveStatus::Unreadable;
    return read;
  }
  read.value = *date;
  return read;
}

bool SaveFile::DeleteKey(std::string_view key) {
  if (!HasKey(key)) return true;
  return Commit(key, std::nullopt, "delete");
}

bool SaveFile::DeleteAll() {
  if (inBatch()) {
    // Every key is remembered before the object is replaced, so an undo can rebuild all of them,
    // whether or not the set touched them earlier.
    for (const std::string& key : Keys()) RememberForUndo(key);
    values_ = nlohmann::json::object();
    return true;
  }
  nlohmann::json previous = std::move(values_);
  values_ = nlohmann::json::object();
  FileWriteResult queued = file_.QueueValues(kFormat, kVersion, values_);
  if (!queued.ok) {
    values_ = std::move(previous);
    Log::Error("save file: could not delete every key: {}", queued.error);
    return false;
  }
  return true;
}

void SaveFile::WhenOnDisk(std::function<void()> action) {
  if (!action) return;
  if (inBatch()) {
    // The set's snapshot is not queued yet. Handed over now, the action would wait only for older
    // snapshots and could run before this set is on disk.
    onDisk_.push_back(std::move(action));
    return;
  }
  BackgroundWriter::Get().WhenOnDisk(std::move(action));
}

bool SaveFile::Flush() { return file_.Flush(); }

SaveFile::~SaveFile() {
  // A destructor has no result to return, so a failed last write is reported in the log.
  if (!file_.Flush(false)) Log::Error("save file: closed with changes that could not be written to {}", path().string());
}

namespace {

// Runs each action; one that throws is logged and the rest still run.
template <class It>
void RunAll(It begin, It end, const char* what) {
  // Working on iterators lets UndoBatch pass reverse ones and run its actions last to first.
  for (It it = begin; it != end; ++it) {
    try {
      (*it)();
    } catch (const std::exception& e) {
      Log::Error("save file: an action after a {} change set failed: {}", what, e.what());
    }
  }
}

}  // namespace

bool SaveFile::RefuseInBatch() {
  if (inBatch()) batchFailed_ = true;
  return false;
}

// ---------------------------------------------------------------- change sets and grants

void SaveFile::RememberForUndo(const std::string& key) {
  // Only the first value counts: a key that goes from 1 to 2 to 3 within a set keeps 1 here. An
  // empty optional records that the key did not exist, so the undo erases it.
  if (undo_.contains(key)) return;
  auto it = values_.find(key);
  undo_.emplace(key, it == values_.end() ? std::nullopt : std::optional<nlohmann::json>(*it));
}

// Puts back every remembered entry and drops the actions that were waiting for success, then runs
// the IfUndone actions. They run last so that they see the restored values and a store with no set
// open.
void SaveFile::UndoBatch() {
  for (auto& [key, before] : undo_) {
    if (before) {
      values_[key] = std::move(*before);
    } else {
      values_.erase(key);
    }
  }
  undo_.clear();
  batchFailed_ = false;
  afterCommit_.clear();
  onDisk_.clear();
  // The list is moved out first because an action may open a set of its own and add to ifUndone_
  // while this loop runs.
  std::vector<std::function<void()>> actions = std::move(ifUndone_);
  ifUndone_.clear();
  // The last action added runs first, so steps that build on each other are taken back in reverse.
  RunAll(actions.rbegin(), actions.rend(), "undone");
}

// outermost_ is decided before the depth is raised. Batches nest, and an inner one must end before
// the outer one, which settles the set without looking at the depth again.
SaveFile::Batch::Batch(SaveFile& save) : save_(save), outermost_(save.batchDepth_ == 0) { ++save_.batchDepth_; }

// A Batch that goes without Commit counts as cancelled, so an early return or an exception takes
// its changes back.
SaveFile::Batch::~Batch() {
  if (ended_) return;
  bool landed = false;
  End(false, landed);
}

// For an inner Batch, true only says that nothing has failed so far; the outermost one can still
// undo it all.
bool SaveFile::Batch::Commit() {
  if (ended_) {
    Log::Error("save file: a change set was committed twice");
    return false;
  }
  bool landed = false;
  End(true, landed);
  return landed;
}

void SaveFile::Batch::Cancel() {
  if (ended_) return;
  bool landed = false;
  End(false, landed);
}

void SaveFile::Batch::End(bool commit, bool& landed) {
  ended_ = true;
  SaveFile& save = save_;
  // Lowered before any action runs, so that at the outermost level inBatch() is already false for
  // them and their own changes are queued directly.
  --save.batchDepth_;
  if (!outermost_) {
    // An inner cancel undoes nothing by itself; it dooms the whole set. If the outer set changed 5
    // to 8 and an inner Batch is cancelled, the outer Commit returns false and the value is 5
    // again.
    if (!commit) save.batchFailed_ = true;
    landed = commit && !save.batchFailed_;
    return;
  }
  std::vector<std::function<void()>> actions = std::move(save.afterCommit_);
  save.afterCommit_.clear();
  // Actions queued from here on (by the actions themselves) run at once: the batch is over.
  if (!commit || save.batchFailed_) {
    if (commit) Log::Error("save file: a change set with a refused change is not saved; nothing of it changes");
    save.UndoBatch();
    return;
  }
  // With no key touched there is nothing to write, yet the set still counts as landed and its
  // actions run.
  if (!save.undo_.empty()) {
    FileWriteResult queued = save.file_.QueueValues(kFormat, kVersion, save.values_);
    if (!queued.ok) {
      Log::Error("save file: could not save a change set of {} keys: {}", save.undo_.size(), queued.error);
      save.UndoBatch();
      return;
    }
  }
  save.undo_.clear();
  save.ifUndone_.clear();
  // Taken out before the AfterCommit actions run, since one of them may open a new set that fills
  // onDisk_ again.
  std::vector<std::function<void()>> onDisk = std::move(save.onDisk_);
  save.onDisk_.clear();
  landed = true;
  RunAll(actions.begin(), actions.end(), "saved");
  // This must follow QueueValues: the writer makes an action wait for the snapshots handed over
  // until then, and this set's has to be among them.
  for (std::function<void()>& action : onDisk) BackgroundWriter::Get().WhenOnDisk(std::move(action));
}

// Outside a set the action is dropped, because there is nothing that could be undone later.
void SaveFile::IfUndone(std::function<void()> action) {
  if (action && inBatch()) ifUndone_.push_back(std::move(action));
}

void SaveFile::AfterCommit(std::function<void()> action) {
  if (!action) return;
  if (inBatch()) {
    afterCommit_.push_back(std::move(action));
    return;
  }
  action();
}

// A null result means either that no grant was recorded yet (Missing) or that the list cannot be
// used; callers have to look at `status` to tell these apart.
const nlohmann::json* SaveFile::AppliedKeys(SaveStatus& status) const {
  const nlohmann::json* keys = Find(kGrantKeysKey, SaveValueType::Json, status);
  if (keys != nullptr && !keys->is_array()) {
    status = SaveStatus::Unreadable;
    return nullptr;
  }
  return keys;
}

// An unreadable list also answers false, so false alone does not prove that a grant is new. Grant
// checks the status of the list first for that reason.
bool SaveFile::IsApplied(std::string_view key) const {
  SaveStatus status = SaveStatus::Missing;
  const nlohmann::json* keys = AppliedKeys(status);
  if (keys == nullptr) return false;
  for (const nlohmann::json& applied : *keys)
    if (applied.is_string() && applied.get_ref<const std::string&>() == key) return true;
  return false;
}

// Runs `changes` and records `key` in one change set, so either both are kept or neither is.
// Called inside an open set, Applied is provisional until that set ends, and a refusal fails the
// outer set too.
SaveFile::GrantResult SaveFile::Grant(std::string_view key, const std::function<bool()>& changes) {
  // Keys may hold purchase tokens: they are never written to the log.
  if (key.empty()) {
    Log::Error("save file: a grant without a key is refused");
    RefuseInBatch();
    return GrantResult::Refused;
  }
  SaveStatus status = SaveStatus::Missing;
  const nlohmann::json* stored = AppliedKeys(status);
  if (status != SaveStatus::Ok && status != SaveStatus::Missing) {
    // Writing a new list over it would forget every grant in it, and pay them again.
    Log::Error("save file: the applied grants \"{}\" cannot be read ({}); no grant is made", kGrantKeysKey,
               ToString(status));
    RefuseInBatch();
    return GrantResult::Refused;
  }
  if (IsApplied(key)) return GrantResult::AlreadyApplied;

  Batch batch(*this);
  if (changes && !changes()) {
    batch.Cancel();
    return GrantResult::Refused;
  }
  // The list as the changes left it: a grant made inside them added its own key.
  stored = AppliedKeys(status);
  nlohmann::json keys = stored != nullptr ? *stored : nlohmann::json::array();
  keys.push_back(std::string(key));
  // New keys go to the end, so the oldest are dropped from the front: a list one over the limit
  // loses its first key. A dropped key is no longer found by IsApplied.
  if (keys.size() > kGrantKeysKept) keys.erase(keys.begin(), keys.begin() + static_cast<long>(keys.size() - kGrantKeysKept));
  // Returning here leaves the Batch uncommitted, so its destructor undoes what `changes` did.
  if (!SetJson(kGrantKeysKey, keys)) return GrantResult::Refused;
  return batch.Commit() ? GrantResult::Applied : GrantResult::Refused;
}

}  // namespace engine
