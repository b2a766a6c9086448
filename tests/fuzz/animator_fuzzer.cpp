// Fuzz harness: an animator controller (content/animators/<name>.json) as a designer might break it.

#include "FuzzInput.h"

#include "engine/animation/AnimatorController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz::Scratch();  // quiet log
  (void)engine::AnimatorController::Parse(fuzz::Text(data, size), "fuzz");
  return 0;
}
