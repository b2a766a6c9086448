#pragma once
// The run's save file and preferences store, opened on first use at their default places in the
// user's folders. Game code reaches them here; tests point them into a temporary folder with
// ScopedStorage.

#include "engine/storage/Paths.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveFile.h"

#include <memory>

namespace engine {

class Storage {
 public:
  static SaveFile& Save();
  static Preferences& Prefs();
  // Closes both; the next use opens them again from their files.
  static void Reset();
};

// For tests: every folder in a fresh temporary folder, and the save file and preferences opened
// there, for the lifetime of the object.
class ScopedStorage {
 public:
  ScopedStorage();
  ~ScopedStorage();
  ScopedStorage(const ScopedStorage&) = delete;
  ScopedStorage& operator=(const ScopedStorage&) = delete;

  const std::filesystem::path& root() const { return paths_.root(); }
  // Closes and reopens both stores from disk, as a new run of the game would.
  void Reopen() { Storage::Reset(); }

 private:
  ScopedPaths paths_;
};

}  // namespace engine
