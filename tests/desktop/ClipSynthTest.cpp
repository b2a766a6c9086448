// Clips made from their descriptions: note names, what each kind of part sounds like where it
// should, the length and peak of every clip, repeating lines that fill their clip, and mistakes
// reported with the file and field they are in.

#include "desktop/ClipSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using desktop::ClipDescription;
using desktop::ClipSynth;

constexpr int kRate = 8000;

ClipSynth ReadText(const std::string& text) {
  return ClipSynth::Read(engine::ContentReader::FromText("content/sounds.json", text));
}

// The one clip of a description of one entry "S".
ClipDescription One(const std::string& entry) {
  ClipSynth synth = ReadText("{\"S\": " + entry + "}");
  EXPECT_TRUE(synth.ok()) << (synth.errors().empty() ? "" : synth.errors().front());
  EXPECT_EQ(synth.clips().size(), 1u);
  return synth.clips().empty() ? ClipDescription{} : synth.clips().begin()->second;
}

float Loudest(const std::vector<float>& s, size_t from, size_t to) {
  float m = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

// Upward zero crossings between two sample positions.
int Crossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i) n += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
  return n;
}

TEST(ClipSynth, NoteNames) {
  struct Case {
    const char* note;
    double hz;
  };
  const Case cases[] = {{"A4", 440}, {"A5", 880}, {"C4", 261.63}, {"A#4", 466.16}, {"Bb4", 466.16},
                        {"Cb4", 246.94}, {"E2", 82.41}, {"H4", 0}, {"C", 0}, {"C9", 0}, {"C44", 0}, {"a4", 0}};
  for (const Case& c : cases) EXPECT_NEAR(ClipSynth::NoteHz(c.note), c.hz, 0.01) << c.note;
}

TEST(ClipSynth, EachPartSoundsWhereAndAsHighAsItSays) {
  // A 400 Hz tone from 0.5 s on: silence before, 400 rises a second after.
  ClipDescription late = One(R"({"clip": "s", "length": 1.5, "peak": 0.5,
      "parts": [{"tone": "sine", "from": 400, "at": 0.5, "attack": 0, "release": 0}]})");
  std::vector<float> s = ClipSynth::Render(late, kRate);
  ASSERT_EQ(s.size(), 12000u);
  EXPECT_EQ(Loudest(s, 0, 4000), 0.0f);
  EXPECT_NEAR(Loudest(s, 4000, 12000), 0.5f, 1e-6);
  EXPECT_NEAR(Crossings(s, 4000, 12000), 400, 1);

  // A sweep from 200 to 800 Hz rises: more crossings in its second half.
  ClipDescription sweep = One(R"({"clip": "s", "length": 1, "parts": [{"tone": "saw", "from": 200, "to": 800}]})");
  s = ClipSynth::Render(sweep, kRate);
  EXPECT_GT(Crossings(s, 4000, 8000), Crossings(s, 0, 4000) + 100);

  // A burst of noise for 0.1 s, then nothing.
  ClipDescription burst = One(R"({"clip": "s", "length": 0.5, "parts": [{"noise": "white", "for": 0.1}]})");
  s = ClipSynth::Render(burst, kRate);
  EXPECT_GT(Loudest(s, 0, 800), 0.1f);
  EXPECT_EQ(Loudest(s, 801, 4000), 0.0f);
  EXPECT_EQ(s, ClipSynth::Render(burst, kRate)) << "noise sounds the same at every start";

  // Notes one step each: a rest is silent, a held note sounds on.
  ClipDescription line = One(R"({"clip": "s", "length": 1, "parts": [
      {"notes": "A4 . A5 -", "step": 0.25, "attack": 0, "release": 0}]})");
  s = ClipSynth::Render(line, kRate);
  EXPECT_NEAR(Crossings(s, 0, 2000), 110, 1);
  EXPECT_EQ(Loudest(s, 2000, 4000), 0.0f);
  EXPECT_NEAR(Crossings(s, 4000, 8000), 440, 1);

  // The envelope starts from silence and ends in it.
  ClipDescription soft = One(R"({"clip": "s", "length": 1, "parts": [{"tone": "square", "from": 100, "attack": 0.1, "release": 0.1}]})");
  s = ClipSynth::Render(soft, kRate);
  EXPECT_LT(Loudest(s, 0, 40), 0.05f);
  EXPECT_LT(Loudest(s, 7960, 8000), 0.05f);
}

TEST(ClipSynth, ARepeatingLineFillsItsClipWithWholeRepeats) {
  // Two hits of 0.3 s in 1.3 s: two repeats, each step stretched to 0.325 s.
  ClipDescription drums = One(R"({"clip": "s", "length": 1.3, "parts": [{"drums": "k .", "step": 0.3, "repeat": true}]})");
  std::vector<float> s = ClipSynth::Render(drums, kRate);
  const size_t second = static_cast<size_t>(0.65 * kRate);
  EXPECT_EQ(Loudest(s, second - 400, second), 0.0f);
  EXPECT_GT(Loudest(s, second, second + 400), 0.2f);
  EXPECT_EQ(Loudest(s, static_cast<size_t>(1.2 * kRate), s.size()), 0.0f) << "no third hit cut off at the end";

  // Without repeat the line plays once.
  ClipDescription once = One(R"({"clip": "s", "length": 1.3, "parts": [{"drums": "k .", "step": 0.3}]})");
  s = ClipSynth::Render(once, kRate);
  EXPECT_EQ(Loudest(s, static_cast<size_t>(0.6 * kRate), s.size()), 0.0f);
}

TEST(ClipSynth, MistakesNameTheFileAndTheField) {
  struct Case {
    const char* entry;
    const char* error;
  };
  const Case cases[] = {
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "hum", "from": 300}]})", R"("S.parts[0].tone": unknown wave "hum")"},
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "sine"}]})", R"("S.parts[0].from": missing)"},
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "sine", "from": 0}]})", R"("S.parts[0].from": expected a pitch)"},
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "sine", "from": 300, "at": 1}]})", R"("S.parts[0].at": expected a start)"},
      {R"({"clip": "s", "length": 1, "parts": [{"noise": "pink"}]})", R"("S.parts[0].noise": unknown noise "pink")"},
      {R"({"clip": "s", "length": 1, "parts": [{"notes": "C4 H4"}]})", R"("S.parts[0].notes": unknown note "H4")"},
      {R"({"clip": "s", "length": 1, "parts": [{"notes": "   "}]})", R"("S.parts[0].notes": expected at least one step)"},
      {R"({"clip": "s", "length": 1, "parts": [{"drums": "k x"}]})", R"("S.parts[0].drums": unknown drum "x")"},
      {R"({"clip": "s", "length": 1, "parts": [{"drums": "k", "step": 0}]})", R"("S.parts[0].step": expected a step)"},
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "sine", "from": 300, "noise": "white"}]})", R"("S.parts[0]": expected exactly one of)"},
      {R"({"clip": "s", "length": 1, "parts": [{"tone": "sine", "from": 300, "gain": -1}]})", R"("S.parts[0].gain": expected a gain)"},
      {R"({"clip": "s", "length": 1, "parts": []})", R"("S.parts": expected at least one part)"},
      {R"({"clip": "s", "length": 1})", R"("S.parts": missing)"},
      {R"({"clip": "s", "length": 1, "peak": 1.5, "parts": [{"noise": "white"}]})", R"("S.peak": expected a peak)"},
      {R"({"clip": "s", "length": 1, "file": "a.wav", "parts": [{"noise": "white"}]})", R"("S.file": expected either)"},
      {R"({"clip": "s", "length": 1, "file": "../a.wav"})", R"("S.file": expected a file inside the content folder)"},
  };
  for (const Case& c : cases) {
    ClipSynth synth = ReadText(std::string("{\"S\": ") + c.entry + "}");
    ASSERT_FALSE(synth.ok()) << c.entry;
    EXPECT_NE(synth.errors().front().find(std::string("content/sounds.json: field ") + c.error), std::string::npos)
        << synth.errors().front();
  }
  // Two entries cannot give one clip two sounds; entries the sound table refuses are its to report.
  ClipSynth twice = ReadText(R"({"A": {"clip": "s", "length": 1, "parts": [{"noise": "white"}]},
                                 "B": {"clip": "s", "length": 1, "parts": [{"noise": "low"}]},
                                 "C": {"clip": "no good", "length": 1}, "D": {"clip": "d", "length": -1}})");
  ASSERT_EQ(twice.errors().size(), 1u);
  EXPECT_NE(twice.errors()[0].find(R"(field "B.clip": the clip "s" is described twice (also by "A"))"), std::string::npos)
      << twice.errors()[0];
}

// The game's own sounds: every entry is described without a mistake, and each clip is made
// exactly as long as the sound service takes it to be, its loudest sample at its peak.
TEST(ClipSynth, EveryClipOfTheGameHasItsLengthAndPeak) {
  ClipSynth synth = ClipSynth::Load();
  ASSERT_TRUE(synth.ok()) << synth.errors().front();
  ASSERT_GT(synth.clips().size(), 40u);
  for (const auto& [name, clip] : synth.clips()) {
    if (!clip.file.empty()) continue;  // read from a file: the bank's tests cover fitting it
    const std::vector<float> s = ClipSynth::Render(clip, kRate);
    EXPECT_EQ(s.size(), static_cast<size_t>(std::llround(clip.length * kRate))) << name;
    const bool finite = std::all_of(s.begin(), s.end(), [](float x) { return std::isfinite(x); });
    EXPECT_TRUE(finite) << name;
    EXPECT_NEAR(Loudest(s, 0, s.size()), clip.peak, 1e-5) << name << " (from \"" << clip.sound << "\")";
  }
}

}  // namespace
