#pragma once
// The sound owner: plays every sound of the game by name, for the whole run.
//
// Each named sound has a voice of its own, so it never overlaps itself: asking for a sound that
// still plays does nothing. A random group has one voice, restarted with a random member at each
// request. Announcer lines (objective, cheering, praise and frustration lines) share one voice and
// play one at a time: a request while a line plays is dropped, not queued, and tutorial levels
// have none. The player's preferences "MusicOff" and "SfxOff" (1 = off, anything else or missing
// = on) silence music and everything else.
//
// Other components reach it only through the bus (PlaySound, PlaySoundGroup, PlayObjectiveGroup,
// PlayCheeringGroup, PlayPositiveGroup, PlayFrustrationGroup, StopSound, MusicOff, SoundOff and
// the request IsSoundPlaying). Every operation ignores a name its table does not hold.
//
// The first instance keeps its object across scenes; a later one removes only its own component
// and never listens to the bus. The sounds are listed in SoundTable.cpp; their clips and lengths
// are content ("sounds.json"), checked when the owner is created.

#include "foundation/audio/Sound.h"
#include "foundation/audio/SoundTable.h"
#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TabState;

// What the announcer needs to know of the running level.
struct LevelSoundState {
  bool isTutorial = false;
  Ulvren::LevelData::Objective currentLevelObjective = Ulvren::LevelData::Objective::None;
  Ulvren::LevelData::Objective currentLevelSecondObjective = Ulvren::LevelData::Objective::None;
  int numberOfSecondObjectives = 0;
};

class AudioManager : public engine::Component {
 public:
  using Objective = Ulvren::LevelData::Objective;

  // The running level, or nothing outside a level. The level installs it.
  using LevelSource = std::function<std::optional<LevelSoundState>()>;
  // Which menu tab a tab object is (Tabs::Garage, Tabs::CampaignMap, anything else). The menu
  // installs it, since the tabs' classes are its own.
  using TabKindSource = std::function<Ulvren::Tabs(const TabState*)>;

  static void SetLevelSource(LevelSource source) { levelSource_ = std::move(source); }
  static void SetTabKindSource(TabKindSource source) { tabKindSource_ = std::move(source); }

  // The live instance, or nullptr.
  static AudioManager* Instance() { return instance_.Get(); }

  // ---- bus handlers
  void Play(const std::string& name);
  void PlayFromSoundGroup(const std::string& groupName);
  void PlayFromSoundGroupObjective();
  void PlayFromSoundGroupCheering(const std::string& groupName);
  void PlayFromSoundGroupPositive(const std::string& groupName);
  void PlayFromSoundGroupFrustration();
  void Stop(const std::string& name);
  bool IsSoundPlaying(const std::string& name);
  // The music setting was toggled: with music off every playing music stops; with it on the
  // music of the current place starts.
  void StopMusic();
  // The effects setting was toggled: every named effect stops (group and announcer voices play on).
  void StopSfx();

  // ---- the objective and frustration groups of a level ("" for no line)
  static std::string ObjectiveGroupName(const LevelSoundState& level);
  static std::string FrustrationGroupName(const LevelSoundState& level);

  // ---- what it holds
  const std::vector<Sound>& sounds() const { return sounds_; }
  const std::vector<SoundGroup>& rngSounds() const { return rngSounds_; }
  const Sound* FindSound(const std::string& name) const;
  engine::Handle<engine::AudioSource> announcerAudioSource() const { return announcerAudioSource_; }
  // False for a later instance that removed itself.
  bool isInstance() const { return isInstance_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  using GroupMap = std::map<std::string, size_t>;

  static bool MusicIsOff();
  static bool SfxIsOff();
  static std::optional<LevelSoundState> RunningLevel();
  static void SetVoice(engine::AudioSource& voice, const Sound& sound);

  void Subscribe();
  void Unsubscribe();
  engine::Handle<engine::AudioSource> MakeVoice();
  Sound* FindSoundMutable(const std::string& name);
  void PlayAnnouncerLine(const std::vector<SoundGroup>& groups, const GroupMap& map, const std::string& groupName);
  // The music names of the current place: the level, the menu's tabs, or nothing elsewhere.
  std::vector<std::string> MusicOfThisPlace() const;

  static inline engine::Handle<AudioManager> instance_;
  static inline LevelSource levelSource_;
  static inline TabKindSource tabKindSource_;

  bool isInstance_ = false;
  std::vector<Sound> sounds_;
  std::vector<SoundGroup> rngSounds_;
  std::vector<SoundGroup> objectiveSoundGroup_;
  std::vector<SoundGroup> cheeringSoundGroup_;
  std::vector<SoundGroup> positiveSoundGroup_;
  std::vector<SoundGroup> frustrationSoundGroup_;
  std::map<std::string, size_t> soundDictionary_;
  GroupMap rngSoundGroupDictionary_;
  GroupMap objectiveSoundGroupDictionary_;
  GroupMap cheeringSoundGroupDictionary_;
  GroupMap positiveSoundGroupDictionary_;
  GroupMap frustrationSoundGroupDictionary_;
  engine::Handle<engine::AudioSource> announcerAudioSource_;
};
