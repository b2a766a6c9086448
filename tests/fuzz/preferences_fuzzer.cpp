// Fuzz harness: the preferences file as a crash or a hand edit might leave it.

#include "FuzzInput.h"

#include "engine/storage/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Preferences preferences(fuzz::WriteFile("preferences.json", fuzz::Text(data, size)));
  for (const char* key : {"SoundOn", "MusicOn", "VibrationOn", "", "x"}) (void)preferences.GetInt(key);
  return 0;
}
