// Fuzz harness: the garage story's three files (content/garage/). The first byte picks the file
// the rest of the input stands for; the other two are the shipped ones.

#include "FuzzInput.h"

#include "menu/garage/GarageContent.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* files[] = {"garage/characters.json", "garage/chests.json", "garage/stages.json"};
  const int pick = data[0] % 3;
  std::initializer_list<const char*> others =
      pick == 0 ? std::initializer_list<const char*>{files[1], files[2]}
      : pick == 1 ? std::initializer_list<const char*>{files[0], files[2]}
                  : std::initializer_list<const char*>{files[0], files[1]};
  fuzz::ContentWith(files[pick], fuzz::Text(data + 1, size - 1), others);
  std::vector<std::string> errors;
  (void)GarageContent::Load(errors);
  return 0;
}
