/*
 * Turns the JSON descriptions of sounds into ClipDescription values, and a description into float
 * samples. Read walks the entries and hands each part to ReadPart, which uses ReadLine for the
 * text of notes and drums; a mistake is reported on its JSON field and reading goes on, so one
 * pass gathers many. Render needs only a description and a rate: the Add functions sum every part
 * into one zero-filled buffer, which is scaled to the peak at the end. The noise seeds are fixed
 * numbers counted up in part order, so the same description and rate give the same samples again.
 */
#include "desktop/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

namespace desktop {

namespace {

constexpr double kHighestHz = 20000;
constexpr double kLoudestGain = 16;

struct WaveName {
  const char* name;
  Wave wave;
};
constexpr std::array<WaveName, 4> kWaves{{
    {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}}};

struct NoiseName {
  const char* name;
  NoiseColour colour;
  double cutoff;  // the default
};
constexpr std::array<NoiseName, 3> kNoises{{
    {"white", NoiseColour::White, 0}, {"low", NoiseColour::Low, 1200}, {"high", NoiseColour::High, 6000}}};

constexpr std::array<const char*, 4> kKinds{"tone", "noise", "notes", "drums"};

bool ReadWave(const engine::JsonField& field, const std::string& name, Wave& out) {
  for (const WaveName& w : kWaves)
    if (name == w.name) {
      out = w.wave;
      return true;
    }
  field.Error("unknown wave \"" + name + "\" (sine, square, triangle or saw)");
  return false;
}

// Reads a line of notes or drum hits; errors name the line's field.
void ReadLine(const engine::JsonField& field, const std::string& text, bool drums, ClipPart& part) {
  std::istringstream words(text);
  std::string word;
  int at = 0;
  // Points into part.events, which may move its elements when it grows; that is why each push_back
  // is followed at once by setting this anew or to nullptr.
  LineEvent* last = nullptr;
  while (words >> word) {
    if (word == ".") {
      last = nullptr;
    } else if (word == "-") {
      // With no note to hold (at the start, after a rest or after a drum hit) the word only takes
      // up its step. "C5 E5 . G5 -" gives events at steps 0, 1 and 3, the last one 2 steps long,
      // in a line of 5.
      if (last) ++last->steps;
    } else if (drums) {
      if (word != "k" && word != "s" && word != "h") {
        field.Error("unknown drum \"" + word + "\" (k, s, h or .)");
        return;
      }
      part.events.push_back(LineEvent{at, 1, 0, word[0]});
      last = nullptr;  // a hit rings as long as it rings
    } else {
      const double hz = ClipSynth::NoteHz(word);
      if (hz <= 0 || hz >= kHighestHz) {
        field.Error("unknown note \"" + word + "\" (a letter A to G, \"#\" or \"b\", an octave; \".\" or \"-\")");
        return;
      }
      part.events.push_back(LineEvent{at, 1, hz, 0});
      last = &part.events.back();
    }
    ++at;
  }
  // Set only once the whole line has been read: the early returns above leave it at 0, which
  // AddLine takes as nothing to play.
  part.lineSteps = at;
  if (at == 0) field.Error("expected at least one step");
}

void ReadPart(const engine::JsonField& field, double clipLength, ClipPart& part) {
  int kinds = 0;
  for (const char* kind : kKinds) kinds += field.Has(kind) ? 1 : 0;
  if (kinds != 1) {
    field.Error("expected exactly one of \"tone\", \"noise\", \"notes\" or \"drums\"");
    return;
  }
  part.at = field.Optional<double>("at", 0);
  part.gain = field.Optional<double>("gain", 1);
  part.attack = field.Optional<double>("attack", part.attack);
  part.release = field.Optional<double>("release", part.release);
  // The ranges here are written as a negated "inside", not as "outside", so that a NaN, which
  // fails every comparison, is reported too.
  if (!(part.at >= 0 && part.at < clipLength)) field.Field("at").Error("expected a start from 0 to before the clip's end");
  if (!(part.gain > 0 && part.gain <= kLoudestGain)) field.Field("gain").Error("expected a gain above 0, at most 16");
  if (!(part.attack >= 0 && part.attack < 60)) field.Field("attack").Error("expected 0 seconds or more");
  if (!(part.release >= 0 && part.release < 60)) field.Field("release").Error("expected 0 seconds or more");

  if (field.Has("tone") || field.Has("noise")) {
    // The default of -1 stands for "up to the clip's end" and would fail the check below, so the
    // range is tested only when the field is there.
    part.length = field.Optional<double>("for", -1);
    if (field.Has("for") && !(part.length > 0)) field.Field("for").Error("expected a length above 0 seconds");
  }
  if (field.Has("tone")) {
    part.kind = PartKind::Tone;
    ReadWave(field.Field("tone"), field.Required<std::string>("tone"), part.wave);
    part.from = field.Required<double>("from");
    part.to = field.Optional<double>("to", part.from);
    if (field.Has("from") && !(part.from > 0 && part.from < kHighestHz)) field.Field("from").Error("expected a pitch above 0 and below 20000 Hz");
    if (field.Has("to") && !(part.to > 0 && part.to < kHighestHz))
      field.Field("to").Error("expected a pitch above 0 and below 20000 Hz");
  } else if (field.Has("noise")) {
    part.kind = PartKind::Noise;
    const std::string colour = field.Required<std::string>("noise");
    auto known = std::find_if(kNoises.begin(), kNoises.end(), [&](const NoiseName& n) { return colour == n.name; });
    if (known == kNoises.end()) {
      field.Field("noise").Error("unknown noise \"" + colour + "\" (white, low or high)");
    } else {
      part.noise = known->colour;
      // White noise has a default cutoff of 0, which AddNoise takes as no filter. That value lies
      // outside the allowed range, so only a cutoff that was written is checked.
      part.cutoff = field.Optional<double>("cutoff", known->cutoff);
      if (field.Has("cutoff") && !(part.cutoff > 0 && part.cutoff < kHighestHz))
        field.Field("cutoff").Error("expected a pitch above 0 and below 20000 Hz");
    }
  } else {
    const bool drums = field.Has("drums");
    part.kind = drums ? PartKind::Drums : PartKind::Notes;
    const char* name = drums ? "drums" : "notes";
    ReadLine(field.Field(name), field.Required<std::string>(name), drums, part);
    if (!drums) ReadWave(field.OptionalField("wave"), field.Optional<std::string>("wave", "sine"), part.wave);
    part.step = field.Optional<double>("step", part.step);
    part.repeat = field.Optional<bool>("repeat", false);
    if (!(part.step > 0 && part.step < 60)) field.Field("step").Error("expected a step above 0 seconds");
  }
}

// ---------------------------------------------------------------- rendering

double WaveAt(Wave wave, double phase) {
  // The phase is counted in whole turns and must lie from 0 to below 1, which AddTone ensures.
  // Square and saw reach only 0.6 and 0.7 where the others reach 1. The triangle starts at its
  // top: phase 0 gives 1, phase 0.5 gives -1.
  switch (wave) {
    case Wave::Sine: return std::sin(2 * std::numbers::pi * phase);
    case Wave::Square: return phase < 0.5 ? 0.6 : -0.6;
    case Wave::Triangle: return 4 * std::fabs(phase - 0.5) - 1;
    case Wave::Saw: return 0.7 * (2 * phase - 1);
  }
  return 0;
}

// The envelope at `t` seconds into something `length` seconds long.
double Envelope(double t, double length, double attack, double release) {
  // The rise and the fall are worked out apart and the lower one wins. With length 0.06, attack
  // 0.005 and release 0.05, t = 0.0025 gives 0.5 from the rise and t = 0.035 gives 0.5 from the
  // fall. A time of 0 skips its side, which also avoids dividing by zero.
  double e = 1;
  if (attack > 0 && t < attack) e = t / attack;
  if (release > 0 && length - t < release) e = std::min(e, std::max(0.0, length - t) / release);
  return e;
}

// A small, seeded noise source, so that a clip sounds the same at every start of the game.
class Noise {
 public:
  // The multiplier is odd, so different seeds give different starting states even after the 32-bit
  // wrap, and neighbouring seeds start far apart.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The upper 24 bits, divided by 2^23, run from 0 to below 2, so the result lies from -1 to
    // below 1. The lowest bits of a generator of this kind repeat after few steps and are dropped.
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass coefficient for a cutoff.
double LowPass(double cutoff, int rate) { return 1 - std::exp(-2 * std::numbers::pi * cutoff / rate); }

void AddTone(std::vector<float>& out, int rate, size_t first, double length, Wave wave, double from, double to,
             double gain, double attack, double release) {
  // Cuts the tone at the buffer's end; a start at or beyond that end leaves the loop without a
  // turn.
  const size_t n = std::min(out.size(), first + static_cast<size_t>(std::llround(length * rate)));
  double phase = 0;
  for (size_t i = first; i < n; ++i) {
    const double t = static_cast<double>(i - first) / rate;
    // The sweep moves by equal ratios, as the ear hears pitch, not by equal steps in Hz: from 1800
    // to 900 it passes about 1273 halfway, not 1350.
    const double hz = from == to ? from : from * std::pow(to / from, t / length);
    out[i] += static_cast<float>(gain * Envelope(t, length, attack, release) * WaveAt(wave, phase));
    // The phase is summed sample by sample because the pitch may change on the way; working it out
    // from t and the current pitch alone would bend the sweep. Taking off the whole turns keeps it
    // in the range WaveAt needs.
    phase += hz / rate;
    phase -= std::floor(phase);
  }
}

void AddNoise(std::vector<float>& out, int rate, size_t first, double length, NoiseColour colour, double cutoff,
              double gain, double attack, double release, uint32_t seed) {
  const size_t n = std::min(out.size(), first + static_cast<size_t>(std::llround(length * rate)));
  Noise noise(seed);
  // The share of the way that `low` moves towards each new sample: about 0.157 for 1200 Hz at a
  // rate of 44100. With 1 it would simply equal the white noise.
  const double k = cutoff > 0 ? LowPass(cutoff, rate) : 1;
  double low = 0;
  for (size_t i = first; i < n; ++i) {
    const double t = static_cast<double>(i - first) / rate;
    const double white = noise.Next();
    low += k * (white - low);
    // High noise is what remains of the white noise once its low part is taken away, so one filter
    // serves both colours.
    const double x = colour == NoiseColour::White ? white : colour == NoiseColour::Low ? low : white - low;
    out[i] += static_cast<float>(gain * Envelope(t, length, attack, release) * x);
  }
}

void AddDrum(std::vector<float>& out, int rate, size_t first, char drum, double gain, uint32_t seed) {
  // Each drum has a fixed length that the line's step does not change, so a hit can ring on under
  // the next ones. The seed matters only for the noise of snare and hat.
  switch (drum) {
    case 'k': AddTone(out, rate, first, 0.22, Wave::Sine, 150, 45, gain, 0.002, 0.2); break;
    case 's':
      AddNoise(out, rate, first, 0.16, NoiseColour::High, 900, 0.8 * gain, 0.001, 0.15, seed);
      AddTone(out, rate, first, 0.1, Wave::Triangle, 200, 160, 0.5 * gain, 0.001, 0.09);
      break;
    case 'h': AddNoise(out, rate, first, 0.05, NoiseColour::High, 7000, 0.5 * gain, 0.001, 0.045, seed); break;
    default: break;
  }
}

void AddLine(std::vector<float>& out, int rate, double clipLength, const ClipPart& part, uint32_t seed) {
  if (part.lineSteps <= 0) return;
  double step = part.step;
  int repeats = 1;
  if (part.repeat) {
    const double room = clipLength - part.at;
    // Rounds to the nearest whole number of repeats, at least one, then fits the step to the room.
    // A line of 16 steps of 0.125 s lasts 2 s; in 9.4 s of room that is 4.7, so 5 repeats with a
    // step of 0.1175 s.
    repeats = std::max(1, static_cast<int>(std::lround(room / (part.step * part.lineSteps))));
    step = room / (static_cast<double>(repeats) * part.lineSteps);
  }
  for (int r = 0; r < repeats; ++r) {
    for (const LineEvent& e : part.events) {
      // Worked out from the step's number each time rather than added up, so rounding to samples
      // does not build up into drift over many repeats.
      const double start = part.at + (static_cast<double>(r) * part.lineSteps + e.start) * step;
      const size_t first = static_cast<size_t>(std::llround(start * rate));
      // A line that does not repeat may be longer than the clip; its late events are dropped here.
      if (first >= out.size()) continue;
      if (part.kind == PartKind::Drums) {
        // The repeat and the step go into the seed so that hits do not all carry the same noise;
        // within a part the seeds differ for lines of up to 131 steps.
        AddDrum(out, rate, first, e.drum, part.gain, seed + static_cast<uint32_t>(r * 131 + e.start));
      } else {
        const double length = e.steps * step;
        // The envelope fits inside a short note.
        const double attack = std::min(part.attack, length / 4), release = std::min(part.release, length / 2);
        AddTone(out, rate, first, length, part.wave, e.hz, e.hz, part.gain, attack, release);
      }
    }
  }
}

}  // namespace

double ClipSynth::NoteHz(std::string_view note) {
  static constexpr std::array<int, 7> kSemitones{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
  int semitone = kSemitones[static_cast<size_t>(note[0] - 'A')];
  size_t at = 1;
  // The size check above makes this character readable. After a sharp or flat, the length test
  // below comes before the next read, so "C#" without an octave is turned down there.
  if (note[at] == '#') ++semitone, ++at;
  else if (note[at] == 'b') --semitone, ++at;
  if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') return 0;
  const int octave = note[at] - '0';
  // Semitones from A4, as A lies 9 above the C that starts its octave. C5 gives 12 + 0 - 9 = 3,
  // about 523.25 Hz. The octave belongs to the letter, so "Cb4" gives -10, the same pitch as "B3".
  const int fromA4 = (octave - 4) * 12 + semitone - 9;
  return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

const ClipDescription* ClipSynth::Find(const std::string& clip) const {
  auto it = clips_.find(clip);
  return it == clips_.end() ? nullptr : &it->second;
}

ClipSynth ClipSynth::Load(std::string_view relativeName) { return Read(engine::ContentReader::Open(relativeName)); }

ClipSynth ClipSynth::Read(const engine::ContentReader& reader) {
  ClipSynth synth;
  engine::JsonField root = reader.root();
  if (root.ExpectObject()) {
    for (auto& [sound, entry] : root.Members()) {
      if (!entry.isObject()) continue;
      ClipDescription clip;
      clip.sound = sound;
      clip.clip = entry.Optional<std::string>("clip", "");
      clip.length = entry.Optional<double>("length", 0);
      if (!engine::Content::IsPlainName(clip.clip) || !(std::isfinite(clip.length) && clip.length > 0)) continue;
      clip.peak = entry.Optional<double>("peak", kDefaultPeak);
      // A reported mistake does not keep the entry out of the map; callers learn of it from ok()
      // and errors().
      if (!(clip.peak > 0 && clip.peak <= 1)) entry.Field("peak").Error("expected a peak above 0, at most 1");
      clip.file = entry.Optional<std::string>("file", "");
      const bool hasParts = entry.Has("parts");
      if (entry.Has("file")) {
        if (hasParts) entry.Field("file").Error("expected either \"file\" or \"parts\", not both");
        if (!engine::Content::PathOf(clip.file)) entry.Field("file").Error("expected a file inside the content folder");
      } else if (!hasParts) {
        entry.OptionalField("parts").Error("missing: every clip is made of \"parts\" or read from a \"file\"");
      } else {
        const std::vector<engine::JsonField> parts = entry.Field("parts").Elements();
        if (parts.empty() && entry.Field("parts").isArray()) entry.Field("parts").Error("expected at least one part");
        for (const engine::JsonField& field : parts) {
          ClipPart part;
          ReadPart(field, clip.length, part);
          clip.parts.push_back(std::move(part));
        }
      }
      // The first description of a name stays and a second is only reported. The clip is copied
      // in, not moved, because the message below still needs its name.
      auto [it, added] = synth.clips_.emplace(clip.clip, clip);
      if (!added) entry.Field("clip").Error("the clip \"" + clip.clip + "\" is described twice (also by \"" + it->second.sound + "\")");
    }
  }
  // Taken last, since the fields report to the reader all through the loop above.
  synth.errors_ = reader.errors();
  return synth;
}

std::vector<float> ClipSynth::Render(const ClipDescription& clip, int rate) {
  std::vector<float> out(static_cast<size_t>(std::max<long long>(0, std::llround(clip.length * rate))), 0.0f);
  uint32_t seed = 1;
  for (const ClipPart& part : clip.parts) {
    const size_t first = static_cast<size_t>(std::llround(part.at * rate));
    const double length = part.length > 0 ? part.length : clip.length - part.at;
    switch (part.kind) {
      case PartKind::Tone:
        AddTone(out, rate, first, length, part.wave, part.from, part.to, part.gain, part.attack, part.release);
        break;
      case PartKind::Noise:
        AddNoise(out, rate, first, length, part.noise, part.cutoff, part.gain, part.attack, part.release, seed);
        break;
      case PartKind::Notes:
      case PartKind::Drums: AddLine(out, rate, clip.length, part, seed); break;
    }
    // Moves on after every part, tones included, so two noise bursts in a clip differ. Adding or
    // removing a part therefore changes the noise of those after it.
    seed += 7919;
  }
  float loudest = 0;
  for (float x : out) loudest = std::max(loudest, std::fabs(x));
  // Silence has no loudest sample to scale by and stays as it is. Otherwise a mix reaching 1.6
  // with a peak of 0.8 is halved, and a quiet one is raised, so a part's gain counts only against
  // the other parts.
  if (loudest > 0 && std::isfinite(loudest)) {
    const float scale = static_cast<float>(clip.peak) / loudest;
    for (float& x : out) x *= scale;
  }
  return out;
}

}  // namespace desktop
