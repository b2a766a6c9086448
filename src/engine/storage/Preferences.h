#pragma once
// The device's small settings store: whole numbers under text keys (sound on, music volume, a
// chosen language, ...), in its own file next to nothing else of the player's, written whole at
// every change the same way as the save file (see AtomicFile).
//
// On disk: {"format": "zurazor-preferences", "version": 1, "values": {"key": 1, ...}}
// Main thread only.

#include "engine/storage/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {

class Preferences {
 public:
  explicit Preferences(std::filesystem::path file, std::shared_ptr<FileWriter> writer = nullptr);

  // "preferences.json" in the config folder.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_.path(); }
  AtomicFile::LoadStatus loadStatus() const { return loadStatus_; }

  // The stored number, or `defaultValue` when the key is missing or its value is not a whole
  // number that fits an int (logged once, at load).
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // True when the change reached the disk; otherwise nothing changes, in memory either.
  bool SetInt(std::string_view key, int value);
  bool HasKey(std::string_view key) const;
  // True when the key is gone from memory and disk (also when it was never there).
  bool DeleteKey(std::string_view key);

  // Test seam: the writer every later write goes through (nullptr: the real one).
  void SetWriter(std::shared_ptr<FileWriter> writer) { file_.SetWriter(std::move(writer)); }

 private:
  bool Commit(std::string_view key, std::optional<int> value);

  AtomicFile file_;
  AtomicFile::LoadStatus loadStatus_ = AtomicFile::LoadStatus::Missing;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
