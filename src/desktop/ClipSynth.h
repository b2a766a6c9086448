#pragma once
// How each clip sounds while the game has no audio files: beside its clip and length, every entry
// of content/sounds.json describes the clip, and the clip is made from that description when the
// window opens. No SDL here: tests read and render descriptions without a sound device.
//
//   "CLICK-1": {"clip": "click-1", "length": 0.69, "peak": 0.6,
//               "parts": [{"tone": "sine", "from": 1800, "to": 900, "for": 0.06, "release": 0.05}]}
//
// "peak" (above 0, at most 1; 0.8 when left out) is the loudest sample of the finished clip: the
// parts are mixed, then scaled so that their loudest sample is the peak. A clip is always exactly
// its "length" long; parts are cut at its end. Each part is one of:
//   {"tone": wave, "from": Hz, "to": Hz}     a tone, swept from one pitch to the other ("to" is
//                                            "from" when left out); waves: sine, square,
//                                            triangle, saw
//   {"noise": colour, "cutoff": Hz}          a noise burst: white, low (below the cutoff, 1200 Hz
//                                            when left out) or high (above it, 6000 Hz)
//   {"notes": "C5 E5 . G5 -", "wave": w}     a line of notes, one per step: a note name (C4 is
//                                            middle C; "#" or "b" after the letter), "." a rest,
//                                            "-" holds the note before one step more
//   {"drums": "k . h . s . h ."}             a line of drum hits: k kick, s snare, h hat, "." rest
// and takes, each with its default: "at" (0 s, where it starts), "for" (tones and noise: up to
// the clip's end), "gain" (1, its loudness before the whole clip is scaled), "attack" (0.005 s)
// and "release" (0.05 s), the envelope's rise and fall at the start and end of each tone, burst
// or note; notes and drums take "step" (0.125 s a step) and "repeat" (false): a repeating line
// plays again and again up to the clip's end, its step stretched a little so that a whole number
// of repeats fills the clip and a looping clip loops in time.
//
// Instead of parts, "file" names an audio file of the content folder (WAV, or what SDL_mixer
// reads), fitted to the clip's length when it is loaded.

#include "engine/scene/Content.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class Wave { Sine, Square, Triangle, Saw };
enum class NoiseColour { White, Low, High };
enum class PartKind { Tone, Noise, Notes, Drums };

// One note or hit of a line, in steps from the line's start.
struct LineEvent {
  int start = 0;
  int steps = 1;
  double hz = 0;   // notes
  char drum = 0;   // drums: 'k', 's' or 'h'
};

struct ClipPart {
  PartKind kind = PartKind::Tone;
  Wave wave = Wave::Sine;
  NoiseColour noise = NoiseColour::White;
  double from = 440, to = 440;  // tones, Hz
  double cutoff = 0;            // noise, Hz
  std::vector<LineEvent> events;  // notes and drums
  int lineSteps = 0;              // the line's length in steps
  double step = 0.125;
  bool repeat = false;
  double at = 0;
  double length = -1;  // tones and noise: seconds, -1 up to the clip's end
  double gain = 1;
  double attack = 0.005;
  double release = 0.05;
};

struct ClipDescription {
  std::string sound;  // the entry it was read from
  std::string clip;
  double length = 0;
  double peak = 0.8;
  std::vector<ClipPart> parts;
  std::string file;  // an audio file of the content folder instead of parts
};

class ClipSynth {
 public:
  static constexpr const char* kFile = "sounds.json";
  static constexpr double kDefaultPeak = 0.8;

  // The descriptions of a content file by clip name; every mistake is kept with the file and
  // field it is in. Entries without a usable clip name or length are left to the sound table's
  // own checks.
  static ClipSynth Load(std::string_view relativeName = kFile);
  static ClipSynth Read(const engine::ContentReader& reader);

  bool ok() const { return errors_.empty(); }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::map<std::string, ClipDescription>& clips() const { return clips_; }
  const ClipDescription* Find(const std::string& clip) const;

  // The clip made from its parts: one channel at `rate` samples a second, round(length × rate)
  // samples long, its loudest sample at the peak (all silence when the parts make no sound).
  static std::vector<float> Render(const ClipDescription& clip, int rate);

  // A note's pitch in Hz ("A4" is 440), 0 when it is no note.
  static double NoteHz(std::string_view note);

 private:
  std::map<std::string, ClipDescription> clips_;
  std::vector<std::string> errors_;
};

}  // namespace desktop
