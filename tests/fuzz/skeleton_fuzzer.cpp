// Fuzz harness: a skeleton (content/skeletons/<name>.json) as a designer might break it.

#include "FuzzInput.h"

#include "engine/animation/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz::Scratch();  // quiet log
  (void)engine::SkeletonData::Parse(fuzz::Text(data, size), "fuzz");
  return 0;
}
