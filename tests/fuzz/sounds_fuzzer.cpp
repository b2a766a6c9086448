// Fuzz harness: the sound content (content/sounds.json): the game's table of clips and the
// window's descriptions it makes them from.

#include "FuzzInput.h"

#include "desktop/ClipSynth.h"
#include "foundation/audio/SoundTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzz::Scratch();  // quiet log
  (void)ReadSoundClips(engine::ContentReader::FromText("sounds.json", fuzz::Text(data, size)));
  (void)desktop::ClipSynth::Read(engine::ContentReader::FromText("sounds.json", fuzz::Text(data, size)));
  return 0;
}
