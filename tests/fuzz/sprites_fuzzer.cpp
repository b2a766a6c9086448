// Fuzz harness: the sprite sheet's rules (content/sprites.json) as a designer might break them.

#include "FuzzInput.h"

#include "desktop/SpriteRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz::Scratch();  // quiet log
  (void)desktop::SpriteRules::Read(engine::ContentReader::FromText("sprites.json", fuzz::Text(data, size)));
  return 0;
}
