// Fuzz harness: a text table (content/texts/fa.json and the screens' files beside it).

#include "FuzzInput.h"

#include "engine/ui/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ContentWith("texts/fa/fuzz.json", fuzz::Text(data, size), {"texts/fa.json"});
  engine::Localization texts;
  (void)texts.LoadLanguage("fa");
  (void)texts.Get("Settings_Title");
  (void)texts.LoadJson(fuzz::Text(data, size), "fuzz");
  return 0;
}
