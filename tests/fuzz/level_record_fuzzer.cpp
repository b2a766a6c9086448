// Fuzz harness: a level file as a designer or a damaged disk might leave it, read through the
// content reader and the level-record loader. Whatever the bytes, reading answers a record or
// errors; it never crashes, hangs or reads out of bounds.

#include "puzzle/level/LevelRecordLoader.h"

#include "engine/scene/Content.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LevelRecordLoader::Result result =
      LevelRecordLoader::Read(engine::ContentReader::FromText("content/levels/fuzz.json", text));
  if (result.ok() == !result.errors.empty()) __builtin_trap();  // a record, or errors: never both
  return 0;
}
