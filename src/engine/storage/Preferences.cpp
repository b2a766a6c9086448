/*
 * Keeps a JSON object of whole numbers in memory, loaded in the constructor and read from there. A
 * new value and a deletion both go through Commit, which passes the whole object to the AtomicFile
 * and reports the outcome. Entries that are not usable numbers stay in the object and read as the
 * default.
 */
#include "engine/storage/Preferences.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <limits>

namespace engine {

namespace {

constexpr const char* kFormat = "zurazor-preferences";
constexpr int kVersion = 1;

// The unsigned case comes first because is_number_integer is true for unsigned values too, and a
// huge one read as int64_t could turn negative. 3000000000 gives nothing, being above 2147483647;
// 2.0 gives nothing because it is a float.
std::optional<int> AsInt(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    uint64_t v = value.get<uint64_t>();
    if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
  } else if (value.is_number_integer()) {
    int64_t v = value.get<int64_t>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
  }
  return std::nullopt;
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, std::shared_ptr<FileWriter> writer)
    : file_(std::move(file), "preferences", std::move(writer)) {
  AtomicFile::JsonLoad load = file_.LoadValues(kFormat);
  loadStatus_ = load.status;
  values_ = std::move(load.document);
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (!AsInt(*it)) Log::Warning("preferences: \"{}\" is not a whole number; reading its default", it.key());
  }
}

std::filesystem::path Preferences::DefaultPath() { return Paths::ConfigFolder() / "preferences.json"; }

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  return AsInt(*it).value_or(defaultValue);
}

bool Preferences::HasKey(std::string_view key) const { return values_.contains(key); }

bool Preferences::SetInt(std::string_view key, int value) { return Commit(key, value); }

bool Preferences::DeleteKey(std::string_view key) {
  // HasKey looks only for the name, so a key with an unusable value is still deleted.
  if (!HasKey(key)) return true;
  return Commit(key, std::nullopt);
}

// An empty `value` asks for the key to be removed.
bool Preferences::Commit(std::string_view key, std::optional<int> value) {
  const std::string name(key);
  std::optional<nlohmann::json> entry;
  if (value) entry = *value;
  FileWriteResult written = file_.WriteValue(kFormat, kVersion, values_, name, std::move(entry));
  if (!written.ok) {
    Log::Error("preferences: could not {} \"{}\": {}", value ? "save" : "delete", name, written.error);
    return false;
  }
  return true;
}

}  // namespace engine
