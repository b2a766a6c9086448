#pragma once
// The game's settings: addresses of the back end and the purchase verification, the tokens and
// ids of the analytics and ad services, network time-outs and the stand-in device's answers.
//
// Defaults come from content/settings.json; a settings file in the user's config folder
// ("settings.json") may override any of them, and only needs to hold what it changes:
//   {"backend": {"host": "https://api.example.org"}, "http": {"requestTimeoutSeconds": 20}}
// Objects are merged member by member; a value of another type than its default is refused with a
// warning and the default stays. Tokens and keys are never committed: the defaults hold empty texts.
//
// Values are read by dotted keys ("backend.host") with typed getters that answer the fallback for
// a missing key or a value of another type. Values are never written to the log (many of them are
// secrets); only key names are.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  // Empty settings: every getter answers its fallback.
  Settings() = default;

  // content/settings.json, then the user's file (UserFilePath()) over it. A missing user file is
  // fine; one that is not JSON (or not an object) is reported and ignored.
  static Settings Load();
  static Settings Load(std::string_view contentName, const std::filesystem::path& userFile);
  // From documents already at hand (tests, tools).
  static Settings FromJson(const nlohmann::json& defaults, const nlohmann::json& overrides = nlohmann::json::object());

  // "settings.json" in the config folder.
  static std::filesystem::path UserFilePath();

  bool Has(std::string_view key) const;
  // The value as it stands, or nullptr.
  const nlohmann::json* Find(std::string_view key) const;

  std::string GetString(std::string_view key, std::string fallback = {}) const;
  // A whole number that fits an int (3.0 reads as 3).
  int GetInt(std::string_view key, int fallback = 0) const;
  double GetDouble(std::string_view key, double fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  bool GetBool(std::string_view key, bool fallback = false) const;
  // An object of texts ("analytics.attribution.tokens"); members that are not texts are skipped.
  std::map<std::string, std::string> GetStringMap(std::string_view key) const;

  // Sets a value in memory only (tests, the developer tool). Creates the objects on the way; false
  // when a part of the way is a value that is not an object.
  bool Set(std::string_view key, nlohmann::json value);

  const nlohmann::json& document() const { return values_; }

 private:
  // Logs once per key that a value is missing or of another type than asked.
  void Complain(std::string_view key, const char* expected) const;

  nlohmann::json values_ = nlohmann::json::object();
  mutable std::set<std::string, std::less<>> complained_;
};

}  // namespace engine
