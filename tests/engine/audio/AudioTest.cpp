/*
 * Checks when sounds start, end and are recorded, using clips that are registered with just a name
 * and a length while the engine is stepped by hand. Playing by name through Audio gives each clip
 * name one voice that refuses a second start, whereas an AudioSource has its own voice and
 * restarts it. The tests read the results from IsPlaying, PlayCount, the played() records and the
 * Voices() snapshot.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// gtest builds this anew for each test, and the engine member is built before Audio::Get() is
// called for the one below it.
class AudioService : public ::testing::Test {
 protected:
  AudioService() {
    audio.RegisterClip("CLICK-2", 0.5);
    audio.RegisterClip("CAR-IN", 1.0);
    audio.RegisterClip("menu", 30.0);
  }
  Engine engine;
  Audio& audio = Audio::Get();
};

TEST_F(AudioService, ASecondPlayOfAPlayingSoundDoesNotRestartIt) {
  EXPECT_TRUE(audio.Play("CLICK-2"));
  EXPECT_FALSE(audio.Play("CLICK-2"));  // same frame: already playing
  engine.StepSeconds(0.3);
  EXPECT_FALSE(audio.Play("CLICK-2"));
  engine.StepSeconds(0.25);  // 0.55 s after the first start: it was not restarted at 0.3
  EXPECT_FALSE(audio.IsPlaying("CLICK-2"));
  // Play was called three times by now, but the refused calls are not counted.
  EXPECT_EQ(audio.PlayCount("CLICK-2"), 1);
  EXPECT_TRUE(audio.Play("CLICK-2"));
  EXPECT_EQ(audio.PlayCount("CLICK-2"), 2);
  // Another name has a voice of its own.
  EXPECT_TRUE(audio.Play("CAR-IN"));
  EXPECT_TRUE(audio.IsPlaying("CLICK-2"));
}

TEST_F(AudioService, AClipEndsAfterItsLengthUnlessItLoops) {
  audio.Play("CAR-IN");
  // The settings are volume, pitch, loop and group, in that order.
  audio.Play("menu", {1, 1, true, Audio::kMusic});
  engine.time().timeScale = 0;  // sound runs on real time, not game time
  engine.StepSeconds(0.9);
  EXPECT_TRUE(audio.IsPlaying("CAR-IN"));
  engine.StepSeconds(0.2);
  EXPECT_FALSE(audio.IsPlaying("CAR-IN"));
  // Twice the clip's 30 s: a looping voice goes on until it is stopped.
  engine.StepSeconds(60);
  EXPECT_TRUE(audio.IsPlaying("menu"));
  audio.Stop("menu");
  EXPECT_FALSE(audio.IsPlaying("menu"));

  audio.Play("CAR-IN", {1, 2.0f, false, Audio::kSfx});  // twice as fast: half as long
  engine.StepSeconds(0.55);
  EXPECT_FALSE(audio.IsPlaying("CAR-IN"));
}

TEST_F(AudioService, MutedGroupPlaysSilentlyAndRecordsWhatPlayed) {
  audio.SetGroupMute(Audio::kMusic, true);
  audio.SetGroupVolume(Audio::kSfx, 0.8f);
  engine.StepSeconds(0.5);
  audio.Play("menu", {1, 1, true, Audio::kMusic});
  audio.Play("CLICK-2", {0.5f, 1.2f, false, Audio::kSfx});
  ASSERT_EQ(audio.played().size(), 2u);
  const PlayRecord& music = audio.played()[0];
  EXPECT_EQ(music.name, "menu");
  EXPECT_EQ(music.group, Audio::kMusic);
  EXPECT_TRUE(music.loop);
  // Muting brings the effective volume to 0 but does not hold the voice back, so the music is
  // already running when the group is unmuted.
  EXPECT_EQ(music.effectiveVolume, 0);
  EXPECT_TRUE(audio.IsPlaying("menu"));
  const PlayRecord& click = audio.played()[1];
  EXPECT_NEAR(click.time, 0.5, 1e-6);
  EXPECT_FLOAT_EQ(click.volume, 0.5f);
  EXPECT_FLOAT_EQ(click.pitch, 1.2f);
  // The play's own volume times that of its group: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(click.effectiveVolume, 0.4f);
  audio.SetGroupMute(Audio::kMusic, false);
  EXPECT_FLOAT_EQ(audio.EffectiveVolume(Audio::kMusic, 1), 1);
}

TEST_F(AudioService, UnknownClipPlaysNothingAndWarnsOnce) {
  ScopedLogCapture log;
  EXPECT_FALSE(audio.Play("NO-SUCH-SOUND"));
  EXPECT_FALSE(audio.Play("NO-SUCH-SOUND"));
  EXPECT_FALSE(audio.IsPlaying("NO-SUCH-SOUND"));
  EXPECT_FALSE(audio.Play(""));
  // Repeating the unknown name adds no second warning, and failed plays leave no record.
  EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(audio.played().empty());
}

TEST_F(AudioService, SourcePlaysOnAwakeRestartsOnPlayAndStopsWhenDisabled) {
  // The callback sets the clip and the flag before the object wakes, so the source is already
  // playing when Instantiate returns.
  Object& o = engine.Instantiate([](Object& obj) {
    auto& s = obj.AddComponent<AudioSource>();
    s.SetClip("CAR-IN");
    s.SetPlayOnAwake(true);
  });
  auto* source = o.GetComponent<AudioSource>();
  EXPECT_TRUE(source->isPlaying());
  engine.StepSeconds(0.5);
  EXPECT_NEAR(source->time(), 0.5, 1e-3);
  EXPECT_TRUE(source->Play());  // a voice of its own restarts
  EXPECT_NEAR(source->time(), 0, 1e-9);
  // The start on waking and the restart both count towards the clip.
  EXPECT_EQ(audio.PlayCount("CAR-IN"), 2);
  o.SetActive(false);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioService, VoicesShowEachStartStopAndSettingWithoutChangingThem) {
  audio.Play("CAR-IN", {0.5f, 1.5f, false, Audio::kSfx});
  // Returns a copy of the first voice with this clip, or a default VoiceState, whose voice is 0,
  // when there is none.
  auto find = [&](const std::string& clip) {
    for (const VoiceState& v : audio.Voices())
      if (v.clip == clip) return v;
    return VoiceState{};
  };
  engine.StepSeconds(0.2);
  VoiceState car = find("CAR-IN");
  EXPECT_TRUE(car.playing);
  EXPECT_EQ(car.starts, 1u);
  EXPECT_NEAR(car.position, 0.3, 1e-3);  // 0.2 s at one and a half times the speed
  EXPECT_FLOAT_EQ(car.settings.volume, 0.5f);
  EXPECT_FLOAT_EQ(car.settings.pitch, 1.5f);

  Object& o = engine.Instantiate([](Object& obj) { obj.AddComponent<AudioSource>().SetClip("CLICK-2"); });
  auto* source = o.GetComponent<AudioSource>();
  source->Play();
  engine.StepSeconds(0.1);
  source->Play();  // a restart is a new start even though the voice never stopped
  EXPECT_EQ(find("CLICK-2").starts, 2u);
  EXPECT_NEAR(find("CLICK-2").position, 0, 1e-9);
  source->SetLoop(true);
  EXPECT_TRUE(find("CLICK-2").settings.loop);

  // At pitch 1.5 the 1 s clip lasts about 0.67 s, and 0.9 s have passed since it began. The
  // click's 0.5 s are over as well, but it was set to loop.
  engine.StepSeconds(0.6);  // the car's clip has run out
  EXPECT_FALSE(find("CAR-IN").playing);
  EXPECT_EQ(find("CAR-IN").starts, 1u);
  EXPECT_EQ(audio.PlayCount("CAR-IN"), 1);
  EXPECT_TRUE(find("CLICK-2").playing);
  engine.Destroy(&o);
  engine.StepSeconds(0.1);
  EXPECT_EQ(find("CLICK-2").voice, 0);  // its voice went with it
}

}  // namespace
}  // namespace engine
