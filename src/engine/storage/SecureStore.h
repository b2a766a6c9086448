#pragma once
// The device's protected credential storage: texts under text keys (the account's user name and
// password, access and refresh tokens, the device identifier), kept apart from the save file in
// "credentials.json" in the user's data folder. The file is the user's alone (mode 0600 in a
// folder of mode 0700), written whole after every change like the save file, by the same
// background writer and in one order with it (see BackgroundWriter), so a crash never leaves half
// a token behind. What must be on disk before an outside party hears of it waits for
// BackgroundWriter::WhenOnDisk (SaveFile::WhenOnDisk is the same).
//
// On disk: {"format": "zurazor-credentials", "version": 1, "values": {"access": "...", ...}}
// Values are never written to the log, nor are they part of any error text; key names may be.
// Main thread only.

#include "engine/storage/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SecureStore {
 public:
  // Opens (loads) the store. A file that other users may read is set back to mode 0600.
  explicit SecureStore(std::filesystem::path file = DefaultPath(), std::shared_ptr<FileWriter> writer = nullptr);
  // Waits for the writes handed over (BackgroundWriter::WaitForDisk).
  ~SecureStore();
  SecureStore(const SecureStore&) = delete;
  SecureStore& operator=(const SecureStore&) = delete;

  // "credentials.json" in the data folder.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& path() const { return file_.path(); }
  AtomicFile::LoadStatus loadStatus() const { return loadStatus_; }

  bool Has(std::string_view key) const;
  // The stored text, or nothing.
  std::optional<std::string> Get(std::string_view key) const;
  std::string GetOr(std::string_view key, std::string fallback = {}) const;
  std::vector<std::string> Keys() const;

  // True when the change was taken (in memory at once, on disk a moment later; a failed write is
  // logged and tried again). False, with nothing changed, for a text that is not UTF-8 or a file
  // that could not be read and so may not be written over.
  bool Set(std::string_view key, std::string_view value);
  // True when the key is gone (also when it was never there); written like a Set.
  bool Remove(std::string_view key);
  // Forgets every credential.
  bool Clear();

  // Test seam: the writer every later write goes through (nullptr: the real one).
  void SetWriter(std::shared_ptr<FileWriter> writer) { file_.SetWriter(std::move(writer)); }

 private:
  bool Commit(nlohmann::json next, const char* action, std::string_view key);

  AtomicFile file_;
  AtomicFile::LoadStatus loadStatus_ = AtomicFile::LoadStatus::Missing;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
