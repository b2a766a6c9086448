// Fuzz harness: the game's balance data (GameData.json) as a designer might break it. Whatever the
// bytes, loading answers the data or an error naming file and field.

#include "FuzzInput.h"

#include "foundation/data/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ContentWith("GameData.json", fuzz::Text(data, size));
  GameData out;
  GameData::LoadResult result = GameData::Load(out);
  if (!result.success && result.error.empty()) __builtin_trap();  // a refusal says why
  return 0;
}
