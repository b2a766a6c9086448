// Fuzz harness: the Lucky Bonus boards (lucky_bonus/Levels.json) and their tile library
// (lucky_bonus/TileLibrary.json); the first byte picks which one the rest of the input is.

#include "FuzzInput.h"

#include "lucky_bonus/LevelDetails.h"
#include "lucky_bonus/TileLibrary.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  (void)fuzz::Scratch();  // quiet log
  const std::string text(fuzz::Text(data + 1, size - 1));
  if (data[0] % 2 == 0) {
    (void)LevelDetails::FromText(text, "lucky_bonus/Levels.json");
  } else {
    TileLibraryData library;
    (void)TileLibraryData::FromText(library, text, "lucky_bonus/TileLibrary.json");
  }
  return 0;
}
