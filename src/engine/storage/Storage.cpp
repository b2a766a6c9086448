/*
 * Keeps the run's two stores in function-local statics, each built on first access and emptied by
 * Reset, which ends the references handed out before it.
 */
#include "engine/storage/Storage.h"

namespace engine {

namespace {
std::unique_ptr<SaveFile>& SaveSlot() {
  static std::unique_ptr<SaveFile> save;
  return save;
}
std::unique_ptr<Preferences>& PrefsSlot() {
  static std::unique_ptr<Preferences> prefs;
  return prefs;
}
}  // namespace

SaveFile& Storage::Save() {
  auto& slot = SaveSlot();
  if (!slot) slot = std::make_unique<SaveFile>(SaveFile::DefaultPath());
  return *slot;
}

Preferences& Storage::Prefs() {
  auto& slot = PrefsSlot();
  if (!slot) slot = std::make_unique<Preferences>(Preferences::DefaultPath());
  return *slot;
}

void Storage::Reset() {
  SaveSlot().reset();
  PrefsSlot().reset();
}

ScopedStorage::ScopedStorage() { Storage::Reset(); }

// The body runs before paths_ is destroyed, so both stores close while the temporary folders are
// still set.
ScopedStorage::~ScopedStorage() { Storage::Reset(); }

}  // namespace engine
