// Fuzz harness: the level list (content/levels.json) as a designer might break it.

#include "FuzzInput.h"

#include "foundation/data_managers/LevelDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ContentWith("levels.json", fuzz::Text(data, size));
  (void)LevelDataManager::ReadLevelList("levels.json");
  return 0;
}
