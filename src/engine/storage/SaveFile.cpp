#include "engine/storage/SaveFile.h"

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

std::optional<SaveValueType> TypeOfEntry(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto type = entry.find("type");
  if (type == entry.end() || !type->is_string() || !entry.contains("value")) return std::nullopt;
  const std::string& tag = type->get_ref<const std::string&>();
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
  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  loadStatus_ = load.status;
  values_ = std::move(load.document);
}

bool SaveFile::HasKey(std::string_view key) const { return values_.contains(key); }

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
  FileWriteResult written = file_.WriteValue(kFormat, kVersion, values_, name, std::move(entry));
  if (!written.ok) {
    Log::Error("save file: could not {} \"{}\": {}", action, name, written.error);
    return false;
  }
  return true;
}

bool SaveFile::SetInt(std::string_view key, int value) { return Store(key, SaveValueType::Int, value); }

bool SaveFile::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Error("save file: could not save \"{}\": a float that is not finite cannot be stored", key);
    return false;
  }
  return Store(key, SaveValueType::Float, value);
}

bool SaveFile::SetBool(std::string_view key, bool value) { return Store(key, SaveValueType::Bool, value); }

bool SaveFile::SetString(std::string_view key, std::string_view value) {
  return Store(key, SaveValueType::String, std::string(value));
}

bool SaveFile::SetJson(std::string_view key, const nlohmann::json& value) {
  if (value.is_discarded()) {
    Log::Error("save file: could not save \"{}\": no record given", key);
    return false;
  }
  // JSON has no NaN or infinity: the file would get null there and the record would no longer
  // read after a restart.
  if (!AllNumbersFinite(value)) {
    Log::Error("save file: could not save \"{}\": the record holds a number that is not finite", key);
    return false;
  }
  return Store(key, SaveValueType::Json, value);
}

bool SaveFile::SetDate(std::string_view key, const DateTime& date) { return SetString(key, date.ToIso8601()); }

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
  double v = value->is_number() ? value->get<double>() : std::numeric_limits<double>::quiet_NaN();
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

SaveRead<nlohmann::json> SaveFile::GetJson(std::string_view key) const {
  SaveRead<nlohmann::json> read;
  const nlohmann::json* value = Find(key, SaveValueType::Json, read.status);
  if (value != nullptr) read.value = *value;
  return read;
}

SaveRead<DateTime> SaveFile::GetDate(std::string_view key) const {
  SaveRead<std::string> text = GetString(key);
  SaveRead<DateTime> read;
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
  nlohmann::json previous = std::move(values_);
  values_ = nlohmann::json::object();
  FileWriteResult written = file_.WriteValues(kFormat, kVersion, values_);
  if (!written.ok) {
    values_ = std::move(previous);
    Log::Error("save file: could not delete every key: {}", written.error);
    return false;
  }
  return true;
}

}  // namespace engine
