// The engine's voices heard through SDL_mixer on SDL's dummy driver: starts, stops and the end of
// a clip, loops, pitch, the loudness with group and master volume and mutes, the music and sound
// switches of the settings, clips read from files, and a run without a sound device.

#include "desktop/AudioBridge.h"

#include "foundation/BusTestSupport.h"
#include "foundation/audio/AudioManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Storage.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using desktop::AudioBridge;
using desktop::ClipSynth;
using Heard = AudioBridge::Heard;

// The game's own descriptions of a few of its sounds, so that a test makes only the clips it needs.
ClipSynth GameClips(std::initializer_list<const char*> sounds) {
  const nlohmann::json all = nlohmann::json::parse(engine::Content::ReadText("sounds.json").text);
  nlohmann::json some = nlohmann::json::object();
  for (const char* s : sounds) some[s] = all.at(s);
  ClipSynth clips = ClipSynth::Read(engine::ContentReader::FromJson("content/sounds.json", some));
  EXPECT_TRUE(clips.ok());
  return clips;
}

// Follows the voices, and again once the bank has made their clips (it makes them in the
// background).
void FollowMade(AudioBridge& bridge, const engine::Audio& audio) {
  bridge.Follow(audio);
  if (bridge.bank() != nullptr) bridge.bank()->WaitUntilMade();
  bridge.Follow(audio);
}

// The clip's samples once made.
const std::vector<int16_t>* MadeSamples(desktop::ClipBank& bank, const std::string& clip, float pitch = 1) {
  if (const std::vector<int16_t>* s = bank.Samples(clip, pitch)) return s;
  bank.WaitUntilMade();
  return bank.Samples(clip, pitch);
}

std::optional<Heard> HeardClip(const AudioBridge& bridge, const std::string& clip) {
  for (const Heard& h : bridge.heard())
    if (h.clip == clip) return h;
  return std::nullopt;
}

class AudioBridgeTest : public ::testing::Test {
 protected:
  engine::ScopedPaths paths;  // the clips' cache folder
  engine::ScopedLogCapture log;
  engine::Engine engine;
  engine::Audio& audio = engine.Service<engine::Audio>();
};

TEST_F(AudioBridgeTest, AVoiceIsHeardFromItsStartUntilItStopsOrItsClipEnds) {
  AudioBridge bridge(GameClips({"CLICK-1", "menu"}));
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  audio.RegisterClip("click-1", 0.69);
  audio.RegisterClip("menu", 96);

  audio.Play("click-1");
  FollowMade(bridge, audio);
  std::optional<Heard> click = HeardClip(bridge, "click-1");
  ASSERT_TRUE(click);
  EXPECT_TRUE(click->sounding);
  EXPECT_FALSE(click->looping);
  EXPECT_EQ(click->volume, MIX_MAX_VOLUME);
  engine.StepSeconds(0.4);
  FollowMade(bridge, audio);
  EXPECT_TRUE(HeardClip(bridge, "click-1"));
  engine.StepSeconds(0.4);  // its 0.69 s are over
  FollowMade(bridge, audio);
  EXPECT_FALSE(HeardClip(bridge, "click-1"));

  audio.Play("menu", {0.6f, 1, true, engine::Audio::kMusic});
  FollowMade(bridge, audio);
  std::optional<Heard> music = HeardClip(bridge, "menu");
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->looping);
  EXPECT_EQ(music->volume, 77);  // 0.6 of the mixer's loudest
  engine.StepSeconds(100);  // longer than the clip: a loop goes on
  FollowMade(bridge, audio);
  EXPECT_TRUE(HeardClip(bridge, "menu"));
  audio.Stop("menu");
  FollowMade(bridge, audio);
  EXPECT_FALSE(HeardClip(bridge, "menu"));
  EXPECT_EQ(Mix_Playing(music->channel), 0);
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
}

TEST_F(AudioBridgeTest, LoudnessIsTheVoicesWithItsGroupsTheMasterVolumeAndTheMute) {
  AudioBridge bridge(GameClips({"menu"}));
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  audio.RegisterClip("menu", 96);
  engine::Object& o = engine.Instantiate([](engine::Object& obj) {
    auto& s = obj.AddComponent<engine::AudioSource>();
    s.SetClip("menu");
    s.SetGroup(engine::Audio::kMusic);
    s.SetLoop(true);
  });
  auto* source = o.GetComponent<engine::AudioSource>();
  source->Play();

  struct Case {
    float voice, group, master;
    bool muted;
    int volume;
  };
  const Case cases[] = {
      {1, 1, 1, false, 128}, {0.5f, 1, 1, false, 64}, {1, 0.5f, 1, false, 64}, {1, 1, 0.25f, false, 32},
      {0.5f, 0.5f, 0.5f, false, 16}, {1, 1, 1, true, 0}, {0.5f, 0.5f, 1, true, 0}, {2, 1, 1, false, 128},
  };
  for (const Case& c : cases) {
    source->SetVolume(c.voice);
    audio.SetGroupVolume(engine::Audio::kMusic, c.group);
    audio.SetMasterVolume(c.master);
    audio.SetGroupMute(engine::Audio::kMusic, c.muted);
    FollowMade(bridge, audio);
    std::optional<Heard> music = HeardClip(bridge, "menu");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->volume, c.volume) << c.voice << " " << c.group << " " << c.master << " " << c.muted;
    EXPECT_EQ(music->starts, 1u) << "a change of loudness does not start it again";
  }
  // A muted voice still runs: it is heard again where it has got to once the mute is lifted.
  audio.SetGroupMute(engine::Audio::kMusic, false);
  FollowMade(bridge, audio);
  EXPECT_EQ(HeardClip(bridge, "menu")->volume, 128);
}

TEST_F(AudioBridgeTest, PitchRestartsAndAVoiceThatGoes) {
  AudioBridge bridge(GameClips({"CAR-IN"}));
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  audio.RegisterClip("car-in", 0.75);
  engine::Object& o = engine.Instantiate([](engine::Object& obj) {
    auto& s = obj.AddComponent<engine::AudioSource>();
    s.SetClip("car-in");
    s.SetPitch(2);
  });
  auto* source = o.GetComponent<engine::AudioSource>();
  source->Play();
  FollowMade(bridge, audio);
  ASSERT_TRUE(HeardClip(bridge, "car-in"));
  EXPECT_EQ(HeardClip(bridge, "car-in")->pitch, 200);
  // Twice as fast is half as long, as the sound service counts it.
  const std::vector<int16_t>* fast = MadeSamples(*bridge.bank(), "car-in", 2);
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(fast->size(), 16538u);
  EXPECT_EQ(bridge.bank()->Samples("car-in", -2), fast) << "played backwards is not modelled: as fast";

  engine.StepSeconds(0.1);
  source->SetPitch(1);
  FollowMade(bridge, audio);
  ASSERT_TRUE(HeardClip(bridge, "car-in"));
  EXPECT_EQ(HeardClip(bridge, "car-in")->pitch, 100);
  EXPECT_EQ(HeardClip(bridge, "car-in")->starts, 1u);

  engine.StepSeconds(0.1);
  source->Play();  // from the beginning again
  FollowMade(bridge, audio);
  EXPECT_EQ(HeardClip(bridge, "car-in")->starts, 2u);

  engine.Destroy(&o);
  engine.StepSeconds(0.02);
  FollowMade(bridge, audio);
  EXPECT_TRUE(bridge.heard().empty());
}

TEST_F(AudioBridgeTest, AClipWithoutSoundIsWarnedAboutOnceAndNothingElseStops) {
  AudioBridge bridge(GameClips({"CLICK-1"}));
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  audio.RegisterClip("click-1", 0.69);
  audio.RegisterClip("unmade", 1);
  audio.Play("click-1");
  audio.Play("unmade");
  FollowMade(bridge, audio);
  FollowMade(bridge, audio);
  EXPECT_TRUE(HeardClip(bridge, "click-1"));
  EXPECT_FALSE(HeardClip(bridge, "unmade"));
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
}

// The switches of the settings, as the sound owner hears them from the bus.
class SoundSwitches : public BusTest {
 protected:
  void SetUp() override {
    BusTest::SetUp();
    engine::Random::Global().Seed(3);
    engine.RegisterScene("Game", [](engine::Engine&) {});
    engine.RegisterScene("MainMenu", [](engine::Engine&) {});
    engine.LoadScene("MainMenu");
    engine.Step(1.0f / 60);
    engine.CreateObject("Sound").AddComponent<AudioManager>();
    engine.Step(1.0f / 60);
  }
  void Switch(const char* key, int off) { ASSERT_TRUE(engine::Storage::Prefs().SetInt(key, off)); }
  bool IsHeard(const std::string& clip) const {
    std::optional<AudioBridge::Heard> h = HeardClip(bridge, clip);
    return h && h->volume > 0;
  }

  engine::ScopedStorage storage;
  engine::ScopedLogCapture log;
  engine::Engine engine;
  AudioBridge bridge{GameClips({"menu", "game", "CLICK-1", "CAR-TO-SCORE-BACKGROUND", "MATCH3-1", "MATCH3-2", "MATCH3-3"})};
};

TEST_F(SoundSwitches, MusicOffSilencesMusicOnlyAndSoundOffSilencesEffects) {
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  engine::Audio& audio = engine.Service<engine::Audio>();
  EventBroker::CallPlaySound("menu");
  EventBroker::CallPlaySound("CLICK-1");
  EventBroker::CallPlaySound("CAR-TO-SCORE-BACKGROUND");
  FollowMade(bridge, audio);
  EXPECT_TRUE(IsHeard("menu"));
  EXPECT_TRUE(IsHeard("click-1"));
  EXPECT_TRUE(IsHeard("car-to-score-background"));

  Switch("MusicOff", 1);
  EventBroker::CallMusicOff();
  EventBroker::CallPlaySound("menu");  // refused while music is off
  FollowMade(bridge, audio);
  EXPECT_FALSE(IsHeard("menu"));
  EXPECT_TRUE(IsHeard("click-1"));
  EXPECT_TRUE(IsHeard("car-to-score-background"));

  Switch("SfxOff", 1);
  EventBroker::CallSoundOff();
  EventBroker::CallPlaySound("CLICK-1");
  EventBroker::CallPlaySoundGroup("MATCH3-GROUP");
  FollowMade(bridge, audio);
  EXPECT_FALSE(IsHeard("click-1"));
  EXPECT_FALSE(IsHeard("car-to-score-background"));
  for (const char* member : {"match3-1", "match3-2", "match3-3"}) EXPECT_FALSE(IsHeard(member)) << member;
  EXPECT_TRUE(bridge.heard().empty());

  // Music back on in a level: the level's music is heard, the effects stay off.
  engine.LoadScene("Game");
  engine.Step(1.0f / 60);
  Switch("MusicOff", 0);
  EventBroker::CallMusicOff();
  EventBroker::CallPlaySound("CLICK-1");
  FollowMade(bridge, audio);
  EXPECT_TRUE(IsHeard("game"));
  EXPECT_FALSE(IsHeard("click-1"));
}

// What the mixer plays is the clip as described: its stated length at the mixer's rate, its
// loudest sample at its peak.
TEST(ClipBank, HoldsEachClipAtItsLengthAndPeakAndEachPitchOnce) {
  const ClipSynth clips = GameClips({"CLICK-1", "POINTS", "CAR-TO-SCORE-BACKGROUND", "game"});
  engine::ScopedPaths paths;
  desktop::ClipBank bank(clips, AudioBridge::kRate);
  ASSERT_EQ(bank.size(), 4u);
  for (const auto& [name, clip] : clips.clips()) {
    const std::vector<int16_t>* s = MadeSamples(bank, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->size(), static_cast<size_t>(std::llround(clip.length * AudioBridge::kRate))) << name;
    int loudest = 0;
    for (int16_t x : *s) loudest = std::max(loudest, std::abs(static_cast<int>(x)));
    EXPECT_NEAR(loudest, clip.peak * 32767, 1) << name;
  }
  ASSERT_NE(bank.Samples("click-1", 1.5f), nullptr);
  EXPECT_EQ(bank.Samples("click-1", 1.5f), bank.Samples("click-1", 1.5f)) << "made once";
  EXPECT_EQ(bank.Samples("click-1", 1.501f), bank.Samples("click-1", 1.5f)) << "pitches go by hundredths";
  EXPECT_EQ(bank.Samples("click-1", 0), nullptr);
  EXPECT_EQ(bank.Samples("no-such-clip"), nullptr);
}

// The clips are kept in the cache folder under their description's hash: a later bank reads the
// same samples back instead of making them, a changed description is made anew, and a damaged
// file is made anew and replaced.
TEST(ClipBank, ReadsWhatAnEarlierRunMadeFromTheSameDescription) {
  engine::ScopedPaths paths;
  const ClipSynth clips = GameClips({"CLICK-1", "POINTS", "CITY-BACKGROUND"});
  std::map<std::string, std::vector<int16_t>> first;
  {
    desktop::ClipBank bank(clips, AudioBridge::kRate);
    for (const auto& [name, clip] : clips.clips()) first[name] = *MadeSamples(bank, name);
    EXPECT_EQ(bank.readFromCache(), 0);
  }
  const std::filesystem::path folder = engine::Paths::CacheFolder() / "clips";
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3) << "one file a clip, nothing left over";
  {
    desktop::ClipBank bank(clips, AudioBridge::kRate);
    for (const auto& [name, clip] : clips.clips()) EXPECT_EQ(*MadeSamples(bank, name), first[name]) << name;
    EXPECT_EQ(bank.readFromCache(), 3);
  }

  ClipSynth changed = ClipSynth::Read(engine::ContentReader::FromText("content/sounds.json", R"({
      "CLICK-1": {"clip": "click-1", "length": 0.69, "peak": 0.3, "parts": [{"tone": "sine", "from": 1800}]}})"));
  ASSERT_TRUE(changed.ok());
  EXPECT_NE(desktop::ClipBank::DescriptionHash(changed.clips().at("click-1"), AudioBridge::kRate),
            desktop::ClipBank::DescriptionHash(clips.clips().at("click-1"), AudioBridge::kRate));
  EXPECT_NE(desktop::ClipBank::DescriptionHash(clips.clips().at("click-1"), AudioBridge::kRate),
            desktop::ClipBank::DescriptionHash(clips.clips().at("click-1"), 22050))
      << "another rate is another clip";
  {
    desktop::ClipBank bank(changed, AudioBridge::kRate);
    const std::vector<int16_t>* s = MadeSamples(bank, "click-1");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(*s, first["click-1"]);
    EXPECT_EQ(bank.readFromCache(), 0);
  }

  for (const auto& file : std::filesystem::directory_iterator(folder))
    std::filesystem::resize_file(file.path(), std::filesystem::file_size(file.path()) / 2);
  {
    desktop::ClipBank bank(clips, AudioBridge::kRate);
    for (const auto& [name, clip] : clips.clips()) EXPECT_EQ(*MadeSamples(bank, name), first[name]) << name;
  }
  desktop::ClipBank after(clips, AudioBridge::kRate);
  after.WaitUntilMade();
  EXPECT_EQ(after.readFromCache(), 2) << "cut files were made anew; the long clip is read only when asked for";
  EXPECT_EQ(*MadeSamples(after, "city-background"), first["city-background"]);
  EXPECT_EQ(after.readFromCache(), 3);
}

// The bridge opens without waiting for the clips. A voice whose clip is not made yet is heard
// once it is, from where the voice has got to; a long clip is held while a voice plays it and let
// go after, and the short ones stay.
TEST_F(AudioBridgeTest, AVoiceWhoseClipIsNotMadeYetIsHeardOnceItIsAndALongClipIsHeldWhileItPlays) {
  AudioBridge bridge(GameClips({"CLICK-1", "game"}));
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  audio.RegisterClip("game", 112);
  audio.RegisterClip("click-1", 0.69);
  audio.Play("game", {1, 1, true, engine::Audio::kMusic});
  bridge.Follow(audio);
  EXPECT_FALSE(HeardClip(bridge, "game")) << "a long clip is only made when asked for";
  bridge.bank()->WaitUntilMade();
  const size_t shortClip = static_cast<size_t>(std::llround(0.69 * AudioBridge::kRate)) * sizeof(int16_t);
  const size_t longClip = static_cast<size_t>(112 * AudioBridge::kRate) * sizeof(int16_t);
  EXPECT_EQ(bridge.bank()->heldBytes(), shortClip + longClip);
  engine.StepSeconds(2);
  bridge.Follow(audio);
  std::optional<Heard> music = HeardClip(bridge, "game");
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->sounding);
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u) << "a clip being made is no clip without sound";

  audio.Stop("game");
  audio.Play("click-1");
  bridge.Follow(audio);
  EXPECT_FALSE(HeardClip(bridge, "game"));
  EXPECT_TRUE(HeardClip(bridge, "click-1"));
  EXPECT_EQ(bridge.bank()->heldBytes(), shortClip) << "the music nobody plays is let go";
  EXPECT_TRUE(bridge.bank()->Has("game"));
  EXPECT_EQ(MadeSamples(*bridge.bank(), "game")->size(), longClip / sizeof(int16_t)) << "and read back when asked for";
}

// A clip a designer points at a file: read through the mixer and fitted to the clip's length.
TEST_F(AudioBridgeTest, AClipFromAFileKeepsItsStatedLength) {
  engine::ScopedStorage storage;
  const std::filesystem::path folder = storage.root() / "content";
  std::filesystem::create_directories(folder / "sounds");
  {
    // Half a second of a 440 Hz tone, 16-bit mono at 22050 samples a second.
    const uint32_t rate = 22050, n = rate / 2;
    std::ofstream wav(folder / "sounds" / "beep.wav", std::ios::binary);
    auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav.write("RIFF", 4);
    u32(36 + 2 * n);
    wav.write("WAVEfmt ", 8);
    u32(16);         // the format's size
    u16(1);          // plain samples
    u16(1);          // one channel
    u32(rate);
    u32(2 * rate);   // bytes a second
    u16(2);          // bytes a sample
    u16(16);         // bits a sample
    wav.write("data", 4);
    u32(2 * n);
    for (uint32_t i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(16000 * std::sin(i * 2 * std::numbers::pi * 440 / rate))));
  }
  engine::ScopedContentFolder content(folder);
  ClipSynth clips = ClipSynth::Read(engine::ContentReader::FromText("content/sounds.json", R"({
      "SHORT": {"clip": "beep", "length": 0.3, "file": "sounds/beep.wav"},
      "LONG": {"clip": "long-beep", "length": 0.8, "file": "sounds/beep.wav"},
      "SAME": {"clip": "same-beep", "length": 0.5, "file": "sounds/beep.wav"},
      "GONE": {"clip": "gone", "length": 0.3, "file": "sounds/none.wav"}})"));
  ASSERT_TRUE(clips.ok());
  AudioBridge bridge(clips);
  ASSERT_TRUE(bridge.ok()) << bridge.error();
  bridge.bank()->WaitUntilMade();
  struct Case {
    const char* clip;
    size_t samples;
  };
  for (const Case& c : {Case{"beep", 13230}, Case{"long-beep", 35280}, Case{"same-beep", 22050}}) {
    const std::vector<int16_t>* s = MadeSamples(*bridge.bank(), c.clip);
    ASSERT_NE(s, nullptr) << c.clip;
    EXPECT_EQ(s->size(), c.samples) << c.clip;
    int16_t loudest = 0;
    for (size_t i = 0; i < std::min<size_t>(s->size(), 22000); ++i) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs((*s)[i])));
    EXPECT_NEAR(loudest, 16000, 400) << c.clip;
  }
  EXPECT_FALSE(bridge.bank()->Has("gone"));
  EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u) << "the short and the long file are named";
  EXPECT_EQ(log->Count(engine::LogLevel::Error), 1u) << "the missing file is named";
}

TEST_F(AudioBridgeTest, WithoutASoundDeviceTheGameGoesOnSilent) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string driver = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    AudioBridge bridge(GameClips({"CLICK-1"}));
    EXPECT_FALSE(bridge.ok());
    EXPECT_EQ(bridge.bank(), nullptr);
    audio.RegisterClip("click-1", 0.69);
    audio.Play("click-1");
    FollowMade(bridge, audio);
    EXPECT_TRUE(bridge.heard().empty());
    EXPECT_TRUE(audio.IsPlaying("click-1")) << "the sound service goes on as ever";
    ASSERT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains("no sound device"));
  }
  if (before) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  AudioBridge again(GameClips({"CLICK-1"}));
  EXPECT_TRUE(again.ok()) << "the next bridge opens the device";
}

}  // namespace
