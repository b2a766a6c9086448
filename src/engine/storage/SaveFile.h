#pragma once
// The device's key-value save file: typed values under text keys, kept in one JSON file that is
// written whole at every change (see AtomicFile), so every change is on disk when the call returns.
//
// On disk:
//   {"format": "zurazor-save", "version": 1,
//    "values": {"currencyCoin": {"type": "int", "value": 120}, ...}}
// Each value carries its type, so reading a value as another type is told apart from a missing
// one. Keys are only ever JSON keys, never parts of a path.
//
// Every Set/Delete answers whether the change reached the disk. When it did not, the value in
// memory stays as it was, so memory and disk always agree. Reads answer a SaveRead: Ok with the
// value, Missing, WrongType (stored as another type) or Unreadable (stored as this type but the
// stored form cannot be read, e.g. a hand-edited file or a date text that is not a date).
//
// Main thread only.

#include "engine/storage/AtomicFile.h"
#include "engine/time/DateTime.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class SaveStatus { Ok, Missing, WrongType, Unreadable };
const char* ToString(SaveStatus status);

template <typename T>
struct SaveRead {
  SaveStatus status = SaveStatus::Missing;
  T value{};

  bool ok() const { return status == SaveStatus::Ok; }
  bool missing() const { return status == SaveStatus::Missing; }
  // Present but not readable as asked: WrongType or Unreadable.
  bool failed() const { return status == SaveStatus::WrongType || status == SaveStatus::Unreadable; }
  explicit operator bool() const { return ok(); }
  T valueOr(T fallback) const { return ok() ? value : std::move(fallback); }
};

enum class SaveValueType { Int, Float, Bool, String, Json };
const char* ToString(SaveValueType type);

class SaveFile {
 public:
  // Opens (loads) the file; `writer` defaults to an AtomicFileWriter.
  explicit SaveFile(std::filesystem::path file, std::shared_ptr<FileWriter> writer = nullptr);

  // "save.json" in the data folder.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_.path(); }
  // How the last load went. A file that could not be used was moved aside (or, Blocked, left
  // alone with writes refused); either way the store started empty.
  AtomicFile::LoadStatus loadStatus() const { return loadStatus_; }
  // Reads the file again, dropping what is in memory.
  void Reload();

  bool HasKey(std::string_view key) const;
  // The stored type, or nothing when the key is missing or its entry cannot be read.
  std::optional<SaveValueType> TypeOf(std::string_view key) const;
  std::vector<std::string> Keys() const;

  bool SetInt(std::string_view key, int value);
  // A value that is not finite (NaN, infinity) cannot be stored: answers false.
  bool SetFloat(std::string_view key, float value);
  bool SetBool(std::string_view key, bool value);
  // The text must be UTF-8; a text that is not answers false.
  bool SetString(std::string_view key, std::string_view value);
  // A record, stored as the JSON it is. A record holding a number that is not finite anywhere
  // inside it cannot be stored (JSON has no such numbers): answers false.
  bool SetJson(std::string_view key, const nlohmann::json& value);
  // A record of a type with nlohmann to_json; refused like SetJson.
  template <typename T>
  bool SetRecord(std::string_view key, const T& record);
  // A date, stored as a string: ISO 8601, with 'Z' for a UTC date and the offset for a local
  // one, whatever the device's locale or time zone. GetString reads the same text.
  bool SetDate(std::string_view key, const DateTime& date);

  SaveRead<int> GetInt(std::string_view key) const;
  SaveRead<float> GetFloat(std::string_view key) const;
  SaveRead<bool> GetBool(std::string_view key) const;
  SaveRead<std::string> GetString(std::string_view key) const;
  SaveRead<nlohmann::json> GetJson(std::string_view key) const;
  // A record of a type with nlohmann from_json; Unreadable when the stored JSON does not fit it.
  template <typename T>
  SaveRead<T> GetRecord(std::string_view key) const;
  // A string holding a date text; Unreadable when the text is not a date (an empty text too).
  SaveRead<DateTime> GetDate(std::string_view key) const;

  // True when the key is gone from memory and disk (also when it was never there).
  bool DeleteKey(std::string_view key);
  // Empties the store and the file.
  bool DeleteAll();

  // Test seam: the writer every later write goes through (nullptr: the real one).
  void SetWriter(std::shared_ptr<FileWriter> writer) { file_.SetWriter(std::move(writer)); }

 private:
  bool Store(std::string_view key, SaveValueType type, nlohmann::json value);
  // Applies a change (an entry, or nothing to delete), writes, and undoes it when the write fails.
  bool Commit(std::string_view key, std::optional<nlohmann::json> entry, const char* action);
  // The stored value of a key when its type is `type`; sets `status` otherwise.
  const nlohmann::json* Find(std::string_view key, SaveValueType type, SaveStatus& status) const;

  AtomicFile file_;
  AtomicFile::LoadStatus loadStatus_ = AtomicFile::LoadStatus::Missing;
  nlohmann::json values_ = nlohmann::json::object();
};

template <typename T>
bool SaveFile::SetRecord(std::string_view key, const T& record) {
  nlohmann::json value;
  try {
    value = record;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("save file: could not save \"{}\": the record cannot be written as JSON ({})", key, e.what());
    return false;
  }
  return SetJson(key, value);
}

template <typename T>
SaveRead<T> SaveFile::GetRecord(std::string_view key) const {
  SaveRead<nlohmann::json> stored = GetJson(key);
  SaveRead<T> result;
  result.status = stored.status;
  if (!stored.ok()) return result;
  try {
    result.value = stored.value.template get<T>();
  } catch (const nlohmann::json::exception&) {
    result.status = SaveStatus::Unreadable;
    result.value = T{};
  }
  return result;
}

}  // namespace engine
