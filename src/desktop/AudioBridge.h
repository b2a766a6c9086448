#pragma once
// Makes the engine's voices heard through SDL_mixer. Once a frame, after the engine's step,
// Follow reads every voice of the sound service and does the same on a mixer channel of its own:
// a new start plays its clip from the beginning (looping when the voice loops), a stop or a clip
// that ran out halts it, a new pitch plays on from the same place at the new speed, and the
// channel's volume is the voice's loudness with its group's volume, the master volume and the
// group's mute. The sound service is only read; it stays the one place that decides what plays.
//
// The bridge owns SDL's audio for as long as it lives: it opens the sound device and the mixer
// (44100 samples a second, one channel, 16 bits) and has its bank make every clip it is given,
// in the background: a voice whose clip is not made yet is heard once it is, or not at all when
// it is over by then; no frame waits for a clip.
// Without a sound device it logs a warning and stays silent, and the game goes on. Tests and CI
// run it on SDL's dummy driver (SDL_AUDIODRIVER=dummy), which plays into nothing.

#include "desktop/ClipBank.h"

#include "engine/audio/Audio.h"

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

class AudioBridge {
 public:
  static constexpr int kRate = 44100;

  // Opens the device and makes every clip described (ClipSynth::Load() for the game's own);
  // mistakes in the descriptions are logged.
  explicit AudioBridge(const ClipSynth& clips);
  ~AudioBridge();
  AudioBridge(const AudioBridge&) = delete;
  AudioBridge& operator=(const AudioBridge&) = delete;

  // A sound device is open.
  bool ok() const { return open_; }
  // Why there is none.
  const std::string& error() const { return error_; }
  // Nothing when there is no device.
  ClipBank* bank() { return bank_ ? &*bank_ : nullptr; }

  void Follow(const engine::Audio& audio);

  // What one voice sounds as on its channel now.
  struct Heard {
    int voice = 0;
    std::string clip;
    int channel = -1;
    int volume = 0;      // the channel's, 0 to 128
    bool looping = false;
    int pitch = 100;     // hundredths
    unsigned starts = 0;    // the voice's start it plays
    bool sounding = false;  // the mixer still plays the channel
  };
  // Every voice the bridge plays, in voice order.
  std::vector<Heard> heard() const;

 private:
  struct Track {
    std::string clip;
    unsigned starts = 0;
    int pitch = 100;
    bool loop = false;          // the voice's loop setting when the channel was started
    bool chunkLoops = false;    // the channel loops its chunk
    int channel = -1;
    int volume = 0;
    Mix_Chunk chunk{};          // points into the bank's samples
  };

  // Plays the track's clip from `position` seconds into it: the whole clip when at its
  // beginning, else the rest of it once (a looping voice goes on from the beginning after it).
  void Start(Track& track, const std::vector<int16_t>& samples, double position, bool loop);
  void Halt(Track& track);
  int FreeChannel();

  bool audioStarted_ = false;
  bool open_ = false;
  std::string error_;
  std::optional<ClipBank> bank_;
  std::map<int, Track> tracks_;  // by voice
  std::vector<bool> channelsInUse_;
  std::vector<std::string> silentClips_;  // clips without samples, warned about once
};

}  // namespace desktop
