// Fuzz harness: the save file as a crash, a full disk or a hand edit might leave it. Whatever the
// bytes, it opens (or is moved aside) and every entry reads as a value or as unreadable.

#include "FuzzInput.h"

#include "engine/storage/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SaveFile save(fuzz::WriteFile("save.json", fuzz::Text(data, size)));
  for (const std::string& key : save.Keys()) {
    (void)save.TypeOf(key);
    (void)save.GetInt(key);
    (void)save.GetFloat(key);
    (void)save.GetBool(key);
    (void)save.GetString(key);
    (void)save.GetJson(key);
    (void)save.GetDate(key);
  }
  return 0;
}
