/*
 * Builds one JSON tree of settings from shipped defaults with the user's file laid over them, and
 * answers typed reads by dotted key. Load reads both sources, treats an unusable one as an empty
 * object, and merges them so that a value of the wrong kind leaves its default standing. Each
 * getter goes through Find and checks the type or range; when that fails, it reports the key
 * through Complain and returns a fallback, or an empty map for GetStringMap. Set changes the tree
 * in memory and does not write the user's file.
 */
#include "engine/storage/Settings.h"

#include "engine/scene/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Numbers of any kind may stand for one another; every other type must match.
bool SameKind(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

const char* KindName(const nlohmann::json& v) {
  if (v.is_number()) return "number";
  if (v.is_string()) return "text";
  if (v.is_boolean()) return "true or false";
  if (v.is_object()) return "object";
  if (v.is_array()) return "array";
  return "null";
}

// Objects are merged member by member, while arrays and plain values are replaced whole. With the
// default {"http": {"a": 1, "b": 2}} and the override {"http": {"b": 5}}, a stays 1 and b becomes
// 5. A null override does not clear a default that has a value: the kinds differ, so the default
// is kept with a warning.
void MergeInto(nlohmann::json& target, const nlohmann::json& overrides, const std::string& prefix,
               const std::string& fileName) {
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    auto existing = target.find(it.key());
    // Without a default there is no kind to compare with, so the override is taken as it is,
    // unknown keys included.
    if (existing == target.end() || existing->is_null()) {
      target[it.key()] = it.value();
    } else if (existing->is_object() && it.value().is_object()) {
      MergeInto(*existing, it.value(), key, fileName);
    } else if (!SameKind(*existing, it.value())) {
      Log::Warning("settings: {}: \"{}\" must be a {}; keeping the default", fileName, key, KindName(*existing));
    } else {
      *existing = it.value();
    }
  }
}

std::vector<std::string> SplitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a key that is empty or ends in a dot yield a last empty part ("a." gives "a" and
  // ""), so the result is never empty and callers may use back() and size() - 1.
  while (start <= key.size()) {
    size_t dot = key.find('.', start);
    if (dot == std::string_view::npos) dot = key.size();
    parts.emplace_back(key.substr(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

// The user's file as text; nothing when there is none, or when it cannot be read (logged).
std::optional<std::string> ReadUserFile(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (status.type() == fs::file_type::directory) {
    Log::Error("settings: {} is a folder, not a settings file; it is ignored", file.string());
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // For an empty file this sets the fail bit of text, not of in, so the file counts as read and an
  // empty text is returned.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    Log::Error("settings: {} could not be read ({}); it is ignored", file.string(),
               ec ? ec.message() : std::strerror(errno));
    return std::nullopt;
  }
  return text.str();
}

// Removes the member at a dotted path ("http.requestTimeoutSeconds"); a path through an array
// leaves the value there as null, which every getter reads as missing.
void RemoveAt(nlohmann::json& document, const std::string& path) {
  nlohmann::json* at = &document;
  std::vector<std::string> parts = SplitKey(path);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    // The contains check matters because operator[] on a missing key would insert it.
    if (!at->is_object() || !at->contains(parts[i])) return;
    at = &(*at)[parts[i]];
  }
  if (at->is_object()) at->erase(parts.back());
}

// One number too large for a double costs only its own setting: it is dropped with a warning and
// the rest of the file is read.
JsonText::Result ParseDroppingHugeNumbers(std::string text, const std::string& fileName) {
  std::vector<std::string> dropped;
  JsonText::Result read = JsonText::Parse(text);
  for (int tries = 0; !read.ok && read.tooLarge && tries < 100; ++tries) {
    Log::Warning("settings: {}: \"{}\" is too large a number; it is ignored", fileName, read.field);
    dropped.push_back(read.field);
    // The offsets belong to the text just parsed and shift with each replacement, so only one
    // number is handled per parse. The null keeps the JSON well formed until RemoveAt takes the
    // member out; left there, it would meet a number default in MergeInto and cause a second
    // warning.
    text.replace(read.tooLarge->begin, read.tooLarge->end - read.tooLarge->begin, "null");
    read = JsonText::Parse(text);
  }
  if (read.ok)
    for (const std::string& path : dropped) RemoveAt(read.value, path);
  return read;
}

}  // namespace

fs::path Settings::UserFilePath() { return Paths::ConfigFolder() / "settings.json"; }

Settings Settings::Load() { return Load("settings.json", UserFilePath()); }

Settings Settings::Load(std::string_view contentName, const fs::path& userFile) {
  nlohmann::json defaults = nlohmann::json::object();
  ContentReader reader = ContentReader::Open(contentName);
  if (reader.root().isObject()) {
    defaults = *reader.root().json();
  } else if (reader.ok()) {
    Log::Error("settings: {}: expected an object", reader.fileName());
  } else {
    reader.LogErrors();
  }

  nlohmann::json overrides = nlohmann::json::object();
  if (std::optional<std::string> text = ReadUserFile(userFile)) {
    JsonText::Result read = ParseDroppingHugeNumbers(*text, userFile.string());
    if (!read.ok) {
      Log::Error("settings: {} is not valid JSON; it is ignored ({})", userFile.string(), JsonText::Describe(read));
    } else if (read.value.is_object()) {
      overrides = std::move(read.value);
    } else {
      Log::Error("settings: {} is not a JSON object; it is ignored", userFile.string());
    }
    // The file may hold tokens: it should be the user's alone.
    struct stat info{};
    // Unlike the credential store, this only warns and leaves the mode alone: 0644 & 0077 is 0044,
    // so it warns; 0600 gives 0.
    if (::stat(userFile.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) {
      Log::Warning("settings: {} can be read by other users; since it may hold tokens, keep it at mode 0600",
                   userFile.string());
    }
  }

  Settings settings;
  settings.values_ = std::move(defaults);
  MergeInto(settings.values_, overrides, "", userFile.string());
  return settings;
}

Settings Settings::FromJson(const nlohmann::json& defaults, const nlohmann::json& overrides) {
  Settings settings;
  if (defaults.is_object()) settings.values_ = defaults;
  if (overrides.is_object()) MergeInto(settings.values_, overrides, "", "overrides");
  return settings;
}

// Walks one object level per part and returns a pointer into values_, so the result must not be
// kept across a Set. A stored null counts as missing.
const nlohmann::json* Settings::Find(std::string_view key) const {
  const nlohmann::json* at = &values_;
  for (const std::string& part : SplitKey(key)) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(part);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at->is_null() ? nullptr : at;
}

bool Settings::Has(std::string_view key) const { return Find(key) != nullptr; }

// Each key is reported once, whichever getter asks, so a setting read again and again does not
// flood the log; a successful Set of the key allows a new report.
void Settings::Complain(std::string_view key, const char* expected) const {
  if (complained_.contains(key)) return;
  complained_.emplace(key);
  if (Has(key)) {
    Log::Warning("settings: \"{}\" is not {}; using the built-in fallback", key, expected);
  } else {
    Log::Warning("settings: \"{}\" is not set; using the built-in fallback", key);
  }
}

std::string Settings::GetString(std::string_view key, std::string fallback) const {
  const nlohmann::json* v = Find(key);
  if (v != nullptr && v->is_string()) return v->get<std::string>();
  Complain(key, "a text");
  return fallback;
}

int Settings::GetInt(std::string_view key, int fallback) const {
  const nlohmann::json* v = Find(key);
  if (v != nullptr && v->is_number()) {
    // Unsigned is tested first because is_number_integer is true for it as well. Read as int64_t,
    // 18446744073709551615 would turn into -1 and pass the range check.
    if (v->is_number_unsigned()) {
      if (std::in_range<int>(v->get<uint64_t>())) return static_cast<int>(v->get<uint64_t>());
    } else if (v->is_number_integer()) {
      if (std::in_range<int>(v->get<int64_t>())) return static_cast<int>(v->get<int64_t>());
    } else {
      double d = v->get<double>();
      // A float with no fraction counts as whole: 30.0 gives 30, 30.5 the fallback. The range is
      // checked before the cast, which is undefined for a value that does not fit an int.
      if (std::trunc(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
        return static_cast<int>(d);
    }
  }
  Complain(key, "a whole number");
  return fallback;
}

double Settings::GetDouble(std::string_view key, double fallback) const {
  const nlohmann::json* v = Find(key);
  if (v != nullptr && v->is_number()) return v->get<double>();
  Complain(key, "a number");
  return fallback;
}

float Settings::GetFloat(std::string_view key, float fallback) const {
  const nlohmann::json* v = Find(key);
  if (v != nullptr && v->is_number()) {
    const double d = v->get<double>();
    // Converting a double beyond the float range is undefined, so 1e39 gets the fallback instead.
    if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) return static_cast<float>(d);
  }
  Complain(key, "a number within the range of a float");
  return fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
  const nlohmann::json* v = Find(key);
  if (v != nullptr && v->is_boolean()) return v->get<bool>();
  Complain(key, "true or false");
  return fallback;
}

std::map<std::string, std::string> Settings::GetStringMap(std::string_view key) const {
  std::map<std::string, std::string> out;
  const nlohmann::json* v = Find(key);
  if (v == nullptr || !v->is_object()) {
    Complain(key, "an object");
    return out;
  }
  // Members that are not texts are left out without a message.
  for (auto it = v->begin(); it != v->end(); ++it)
    if (it.value().is_string()) out.emplace(it.key(), it.value().get<std::string>());
  return out;
}

// Creates missing levels on the way down, and refuses to go through a value that is not an object:
// with "http.timeout" at 30, setting "http.timeout.x" answers false. A refusal changes nothing,
// because below the first level created here everything is new and cannot be of the wrong kind.
bool Settings::Set(std::string_view key, nlohmann::json value) {
  std::vector<std::string> parts = SplitKey(key);
  nlohmann::json* at = &values_;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (at->is_null()) *at = nlohmann::json::object();
    if (!at->is_object()) return false;
    // A missing part is inserted as null here, which the next round, or the check after the loop,
    // turns into an object.
    at = &(*at)[parts[i]];
  }
  if (at->is_null()) *at = nlohmann::json::object();
  if (!at->is_object()) return false;
  (*at)[parts.back()] = std::move(value);
  complained_.erase(std::string(key));
  return true;
}

}  // namespace engine
