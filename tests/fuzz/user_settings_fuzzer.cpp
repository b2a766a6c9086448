// Fuzz harness: the user's settings.json over the shipped settings. Whatever the bytes, the
// settings load; what cannot be used is reported and left out.

#include "FuzzInput.h"

#include "engine/storage/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Settings settings =
      engine::Settings::Load("settings.json", fuzz::WriteFile("settings.json", fuzz::Text(data, size)));
  (void)settings.GetString("backend.baseUrl");
  (void)settings.Find("notifications.permissionAnswer");
  return 0;
}
