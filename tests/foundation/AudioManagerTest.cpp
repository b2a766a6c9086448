// The sound owner on the engine's audio: one voice per sound, the preferences, random groups,
// announcer lines, the settings toggles, the single instance and the clip content.

#include "BusTestSupport.h"

#include "foundation/audio/AudioManager.h"
#include "foundation/audio/SoundTable.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Objective = Ulvren::LevelData::Objective;

// A tab object the menu would answer with; only its address is used.
int garageTabStandIn = 0;
// The int is no TabState, so the pointer may be compared but must never be dereferenced.
TabState* GarageTab() { return reinterpret_cast<TabState*>(&garageTabStandIn); }

// Tests speak to the manager through the bus and read the result from the engine's audio record.
// Storage and log are declared before the engine, so they are destroyed after it and outlive its
// components. The manager pointer is borrowed: the engine's object owns the component.
class AudioManagerTest : public BusTest {
 protected:
  // The bus is emptied before the manager exists, because a reset afterwards would drop the
  // manager's own subscriptions. The fixed seed makes the random picks repeat from run to run.
  void SetUp() override {
    BusTest::SetUp();
    engine::Random::Global().Seed(11);
    engine.RegisterScene("Game", [](engine::Engine&) {});
    engine.RegisterScene("MainMenu", [](engine::Engine&) {});
    manager = &engine.CreateObject("Sound").AddComponent<AudioManager>();
    engine.Step(1.0f / 60);  // Start: the groups get their voices
  }
  // Both sources are static and would otherwise carry over into the next test.
  void TearDown() override {
    AudioManager::SetLevelSource(nullptr);
    AudioManager::SetTabKindSource(nullptr);
    BusTest::TearDown();
  }

  // How many times the named sound's clip was started.
  int Plays(const std::string& sound) const { return audio().PlayCount(manager->FindSound(sound)->Clip); }
  engine::Audio& audio() const { return engine::Audio::Get(); }
  // The clip the announcer voice is playing, "" when silent.
  std::string AnnouncerLine() const {
    auto voice = manager->announcerAudioSource();
    return voice->isPlaying() ? voice->clip() : "";
  }
  // The level is captured by value, so the source stays valid after this call returns and gives
  // the same answer until it is replaced.
  void RunLevel(LevelSoundState level) {
    AudioManager::SetLevelSource([level] { return std::optional<LevelSoundState>(level); });
  }
  // A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
  void SetPref(const char* key, int value) { ASSERT_TRUE(engine::Storage::Prefs().SetInt(key, value)); }

  engine::ScopedStorage storage;
  engine::ScopedLogCapture log;
  engine::Engine engine;
  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, ASoundThatPlaysIsNotStartedAgainUntilItEnds) {
  EventBroker::CallPlaySound("CLICK-2");
  EventBroker::CallPlaySound("CLICK-2");  // same frame: finds the voice playing
  EXPECT_EQ(Plays("CLICK-2"), 1);
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("CLICK-2"));

  double length = audio().ClipLength(manager->FindSound("CLICK-2")->Clip);
  // A restart at half time would end at 1.5 lengths, while the check comes at one length plus
  // 0.05. The clip must be long enough to tell these apart: at 0.2 seconds they are 0.3 and 0.25.
  ASSERT_GT(length, 0.2);
  engine.StepSeconds(length / 2);
  EventBroker::CallPlaySound("CLICK-2");  // not restarted: it still ends at its first start's length
  engine.StepSeconds(length / 2 + 0.05);
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("CLICK-2"));
  EXPECT_EQ(Plays("CLICK-2"), 1);

  EventBroker::CallPlaySound("CLICK-2");
  EXPECT_EQ(Plays("CLICK-2"), 2);
  EventBroker::CallStopSound("CLICK-2");
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("CLICK-2"));
}

TEST_F(AudioManagerTest, PreferencesSilenceMusicAndEffectsApart) {
  struct Case {
    int musicOff, sfxOff;  // -1: not stored
    bool music, effect;
  };
  const Case cases[] = {
      {-1, -1, true, true}, {1, -1, false, true}, {-1, 1, true, false},
      {1, 1, false, false}, {0, 2, true, true},  // only 1 means off
  };
  // Both keys are deleted first, so that -1 really means an absent key and not the value left by
  // the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MusicOff " << c.musicOff << ", SfxOff " << c.sfxOff);
    engine::Storage::Prefs().DeleteKey("MusicOff");
    engine::Storage::Prefs().DeleteKey("SfxOff");
    if (c.musicOff >= 0) SetPref("MusicOff", c.musicOff);
    if (c.sfxOff >= 0) SetPref("SfxOff", c.sfxOff);
    // A voice still playing from the last row would refuse the new request and the count would
    // read 0, so both sounds are stopped before the record is cleared.
    EventBroker::CallStopSound("menu");
    EventBroker::CallStopSound("CLICK-1");
    audio().ClearRecord();

    EventBroker::CallPlaySound("menu");
    EventBroker::CallPlaySound("CLICK-1");
    EventBroker::CallPlaySoundGroup("MATCH3-GROUP");
    EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
    // With both kinds on, a row records four plays: the music, the click, one group member and one
    // announcer line. With only music off it is three, with only effects off it is one.
    EXPECT_EQ(Plays("menu"), c.music ? 1 : 0);
    EXPECT_EQ(Plays("CLICK-1"), c.effect ? 1 : 0);
    // Groups and announcer lines count as effects.
    EXPECT_EQ(audio().played().size(), size_t(c.music) + 3 * size_t(c.effect));

    // A name the table does not hold does nothing.
    EventBroker::CallPlaySound("NO-SUCH-SOUND");
    EventBroker::CallPlaySoundGroup("NO-SUCH-GROUP");
    EXPECT_FALSE(EventBroker::CallIsSoundPlaying("NO-SUCH-SOUND"));
    EXPECT_EQ(audio().played().size(), size_t(c.music) + 3 * size_t(c.effect));
    // Without this wait a line still playing would swallow the next row's announcer request and
    // spoil its count.
    engine.StepSeconds(3);  // the announcer line ends
  }
}

TEST_F(AudioManagerTest, ARandomGroupRestartsItsVoiceWithAMember) {
  const SoundGroup& group = manager->rngSounds()[0];
  EventBroker::CallPlaySoundGroup(group.groupName);
  // Both requests fall in the same frame, so the voice is surely busy at the second. A named sound
  // would record one play here; a group records two.
  EventBroker::CallPlaySoundGroup(group.groupName);  // restarted, not refused
  EXPECT_EQ(audio().played().size(), 2u);
  // Which members are picked is random, so the test asks only that each recorded clip belongs to
  // the group.
  for (const engine::PlayRecord& r : audio().played()) {
    bool member = false;
    for (const Sound& s : group.sounds) member = member || s.Clip == r.name;
    EXPECT_TRUE(member) << r.name;
  }
}

TEST_F(AudioManagerTest, AnAnnouncerLineDropsEveryRequestWhileItPlays) {
  EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
  std::string line = AnnouncerLine();
  ASSERT_FALSE(line.empty());
  EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
  EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
  // Frustration lines need a running level. Without one the next request would be silent for that
  // reason and would prove nothing about the busy voice.
  RunLevel({});
  EventBroker::CallPlayFrustrationGroup();
  EXPECT_EQ(AnnouncerLine(), line);
  EXPECT_EQ(audio().played().size(), 1u);

  // Dropped, not queued: when the line ends the voice stays silent.
  engine.StepSeconds(audio().ClipLength(line) + 0.05);
  EXPECT_EQ(AnnouncerLine(), "");
  EXPECT_EQ(audio().played().size(), 1u);
  EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
  EXPECT_NE(AnnouncerLine(), "");
  EXPECT_EQ(audio().played().size(), 2u);
}

TEST_F(AudioManagerTest, TutorialLevelsHaveNoAnnouncerButKeepTheirEffects) {
  RunLevel({.isTutorial = true, .currentLevelObjective = Objective::Ice});
  // An objective request speaks only about half the time, so a single silent one would show
  // little. Eight silent by chance alone would be about 1 in 256.
  for (int i = 0; i < 8; ++i) EventBroker::CallPlayObjectiveGroup();
  EventBroker::CallPlayCheeringGroup("CHEERING-GROUP");
  EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
  EventBroker::CallPlayFrustrationGroup();
  EXPECT_EQ(AnnouncerLine(), "");
  EXPECT_TRUE(audio().played().empty());

  // A random group and a named sound still play, which shows that the tutorial flag mutes the
  // announcer and not effects as a whole.
  EventBroker::CallPlaySoundGroup("MATCH3-GROUP");
  EventBroker::CallPlaySound("MATCH4");
  EXPECT_EQ(audio().played().size(), 2u);
}

TEST_F(AudioManagerTest, ObjectiveAndFrustrationGroupsFollowTheLevelsObjectives) {
  struct Case {
    Objective first, second;
    int seconds;
    const char* objective;
    const char* frustration;
  };
  // The last objective decides while its count is above 0: Ice with Garbage gives the snow
  // frustration at 0 and the traffic one at 1. The objective group does not always follow. With
  // Tree or ClearTheBoard second it stays with the first objective even at a count of 1, as the
  // Ice and Tree row shows, where only the frustration changes.
  const Case cases[] = {
      {Objective::Ice, Objective::Tree, 1, "SNOW-GROUP", "TRAFFIC-FRUSTRATION"},
      {Objective::Ice, Objective::Garbage, 1, "", "TRAFFIC-FRUSTRATION"},
      {Objective::Ice, Objective::Garbage, 0, "SNOW-GROUP", "SNOW-FRUSTRATION"},
      {Objective::Grass, Objective::FlockOfSheep, 2, "GOSFAND-GROUP", "GOSFAND-FRUSTRATION"},
      {Objective::ClearTheBoard, Objective::None, 0, "", "TRAFFIC-FRUSTRATION"},
      {Objective::wreckedCar, Objective::ClearTheBoard, 1, "WRECKED-GROUP", "TRAFFIC-FRUSTRATION"},
      {Objective::Helicopter, Objective::Mertro, 1, "", "TRAFFIC-FRUSTRATION"},
      {Objective::Ambulance, Objective::Hydrant, 0, "AMBULANCE-GROUP", "TRAFFIC-FRUSTRATION"},
  };
  for (const Case& c : cases) {
    // Filled by position, with the leading false being isTutorial. A change in the order of the
    // struct's fields would shift these values.
    LevelSoundState level{false, c.first, c.second, c.seconds};
    SCOPED_TRACE(testing::Message() << int(c.first) << "/" << int(c.second) << " x" << c.seconds);
    EXPECT_EQ(AudioManager::ObjectiveGroupName(level), c.objective);
    EXPECT_EQ(AudioManager::FrustrationGroupName(level), c.frustration);
  }
}

TEST_F(AudioManagerTest, AboutHalfOfTheObjectiveRequestsSpeakALineOfTheObjective) {
  RunLevel({.currentLevelObjective = Objective::Ice});
  int spoken = 0;
  // At even odds about 20 of the 40 requests speak. The bounds of 8 and 32 lie nearly four
  // standard deviations away, so a different seed or a changed order of random draws should still
  // pass.
  for (int i = 0; i < 40; ++i) {
    EventBroker::CallPlayObjectiveGroup();
    std::string line = AnnouncerLine();
    if (!line.empty()) {
      ++spoken;
      // Searching backwards from position 0 can match only at the start, which makes this a test
      // for the prefix.
      EXPECT_TRUE(line.rfind("snow-", 0) == 0) << line;
      // The line must end before the next request. Otherwise that request would be dropped, and
      // the old line, still playing, would be counted again.
      engine.StepSeconds(audio().ClipLength(line) + 0.05);
    }
  }
  EXPECT_GT(spoken, 8);
  EXPECT_LT(spoken, 32);

  // Outside a level there is no objective to speak of.
  AudioManager::SetLevelSource(nullptr);
  // Repeated because one silent objective request could be mere chance. The frustration request
  // needs no repeating to be telling.
  for (int i = 0; i < 8; ++i) EventBroker::CallPlayObjectiveGroup();
  EventBroker::CallPlayFrustrationGroup();
  EXPECT_EQ(AnnouncerLine(), "");
}

TEST_F(AudioManagerTest, TogglingMusicStopsItOrStartsTheMusicOfThePlace) {
  engine.LoadScene("Game");
  EventBroker::CallPlaySound("game");
  // The call below carries no direction: the manager reads the stored preference, so it has to be
  // written first. The same call later turns music back on.
  SetPref("MusicOff", 1);
  EventBroker::CallMusicOff();
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("game"));

  engine.LoadScene("MainMenu");
  // The music is chosen in two steps: the bus answers with the active tab's address, and the tab
  // kind source turns that address into a kind. Both are needed for the garage music to be picked.
  EventBroker::OnGetActiveTab.Subscribe(&GarageTab);
  AudioManager::SetTabKindSource([](const TabState* tab) {
    return tab == GarageTab() ? Ulvren::Tabs::Garage : Ulvren::Tabs::None;
  });
  SetPref("MusicOff", 0);
  EventBroker::CallMusicOff();
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("GARAGE-BACKGROUND"));
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("GARAGE-MUSIC"));
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("menu"));

  // With no tab open the menu plays its own music.
  EventBroker::OnGetActiveTab.Unsubscribe(&GarageTab);
  EventBroker::CallMusicOff();
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("menu"));
  EXPECT_EQ(Plays("GARAGE-MUSIC"), 1);  // playing music is not restarted
}

TEST_F(AudioManagerTest, TogglingEffectsStopsNamedEffectsOnly) {
  EventBroker::CallPlaySound("menu");
  EventBroker::CallPlaySound("CAR-TO-SCORE-BACKGROUND");
  // This line starts while effects are still on. Turning them off later refuses new lines but lets
  // this one finish, as the last check shows.
  EventBroker::CallPlayPositiveGroup("POSITIVE-GROUP");
  SetPref("SfxOff", 1);
  EventBroker::CallSoundOff();
  EXPECT_FALSE(EventBroker::CallIsSoundPlaying("CAR-TO-SCORE-BACKGROUND"));
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("menu"));
  EXPECT_NE(AnnouncerLine(), "");
}

TEST_F(AudioManagerTest, ALaterInstanceRemovesOnlyItsComponentAndNeverPlays) {
  engine::Object& other = engine.CreateObject("Sound 2");
  other.AddComponent<AudioManager>();
  EventBroker::CallPlaySound("CLICK-1");  // before the later one is gone at the end of the frame
  // Two managers exist during this frame, so a count of 2 would mean that the later one had
  // answered the bus as well.
  EXPECT_EQ(Plays("CLICK-1"), 1);
  engine.Step(1.0f / 60);
  // The object itself has to survive the removal, or this reference would dangle.
  EXPECT_EQ(other.GetComponent<AudioManager>(), nullptr);
  EXPECT_EQ(AudioManager::Instance(), manager);

  // The first one survives scene loads, with its sound playing on.
  EventBroker::CallPlaySound("menu");
  engine.LoadScene("Game");
  EXPECT_EQ(AudioManager::Instance(), manager);
  EXPECT_TRUE(EventBroker::CallIsSoundPlaying("menu"));
}

TEST(SoundClipsTest, TheGamesContentGivesEverySoundAClip) {
  engine::ScopedLogCapture log;
  SoundClips clips = LoadSoundClips();
  EXPECT_TRUE(clips.ok()) << testing::PrintToString(clips.errors);
  // Only the presence of a clip name entry is checked for each table row; a failure prints the
  // row, so a missing entry can be found in the content file.
  for (const SoundTableRow& row : SoundTableRows()) EXPECT_TRUE(clips.byName.count(std::string(row.name))) << row.name;
}

TEST(SoundClipsTest, ErrorsNameTheFileAndTheField) {
  // Every row but these few is missing too; only the named ones are looked at.
  auto reader = engine::ContentReader::FromText("content/sounds.json", R"({
    "CAR-IN": {"clip": "car-in", "length": 0.6},
    "CLICK-1": {"clip": "../click", "length": 0.2},
    "CLICK-2": {"clip": "click-2", "length": 0},
    "TAP": {"clip": "tap"},
    "CAR-INN": {"clip": "car-in", "length": 0.6}
  })");
  // Of the five entries only CAR-IN survives. CAR-INN has valid fields and fails by its name
  // alone, while the other three have known names and one bad or absent field each.
  SoundClips clips = ReadSoundClips(reader);
  // Compares whole lines, so the file name, field path and wording are all fixed by this test;
  // changing a message means changing it here too.
  auto has = [&](const std::string& line) {
    return std::find(clips.errors.begin(), clips.errors.end(), line) != clips.errors.end();
  };
  EXPECT_TRUE(has("content/sounds.json: field \"MATCH4\": missing"));
  EXPECT_TRUE(has("content/sounds.json: field \"CLICK-1.clip\": expected a plain clip name (letters, digits, '_' and '-')"));
  EXPECT_TRUE(has("content/sounds.json: field \"CLICK-2.length\": expected a length above 0 seconds"));
  EXPECT_TRUE(has("content/sounds.json: field \"TAP.length\": missing"));
  EXPECT_TRUE(has("content/sounds.json: field \"CAR-INN\": no sound of the game has this name"));
  // Guards against a reader that reports every row as missing, which the MATCH4 check alone would
  // let through.
  EXPECT_FALSE(has("content/sounds.json: field \"CAR-IN\": missing"));
  // The good entry is kept; the bad ones give no clip.
  EXPECT_EQ(clips.byName.size(), 1u);
  EXPECT_EQ(clips.byName.at("CAR-IN").clip, "car-in");
}

}  // namespace
