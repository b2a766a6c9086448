/*
 * Turns bus requests into playing voices: Awake claims the single instance, subscribes, registers
 * the clips and builds the named sounds, and Start adds the voices of the random groups and the
 * indexes of all groups. From then on a request to play passes the player's settings and a look-up
 * by name before a voice starts. Named sounds keep the values their voice got in Awake, while
 * group and announcer voices are set anew for each pick. The dictionaries hold positions in the
 * vectors, so those vectors must keep their order once indexed.
 */
#include "foundation/audio/AudioManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"

namespace {

constexpr const char* kMusicOffKey = "MusicOff";
constexpr const char* kSfxOffKey = "SfxOff";

// The engine's names of the level and menu scenes.
constexpr const char* kGameScene = "Game";
constexpr const char* kMenuScene = "MainMenu";

using Objective = Ulvren::LevelData::Objective;

// The objective group of an objective kind, "" for kinds without lines.
std::string ObjectiveLineOf(Objective kind) {
  switch (kind) {
    case Objective::Ambulance: return "AMBULANCE-GROUP";
    case Objective::Ice: return "SNOW-GROUP";
    case Objective::Grass: return "GRASS-GROUP";
    case Objective::wreckedCar: return "WRECKED-GROUP";
    case Objective::FlockOfSheep: return "GOSFAND-GROUP";
    case Objective::Helicopter: return "HELICOPTER-GROUP";
    default: return "";
  }
}

std::string FrustrationLineOf(Objective kind) {
  // Every kind gets a line here, unlike in ObjectiveLineOf: Helicopter, for one, falls to the
  // general traffic group. "WRECKED-GROUP" is also the name of an objective group, but the two are
  // looked up in separate maps, and the frustration table has a group of that name.
  switch (kind) {
    case Objective::Ice: return "SNOW-FRUSTRATION";
    case Objective::wreckedCar: return "WRECKED-GROUP";
    case Objective::FlockOfSheep: return "GOSFAND-FRUSTRATION";
    default: return "TRAFFIC-FRUSTRATION";
  }
}

void IndexGroups(const std::vector<SoundGroup>& groups, std::map<std::string, size_t>& map) {
  // emplace leaves an existing key alone, so if two groups shared a name, the first would answer
  // to it.
  for (size_t i = 0; i < groups.size(); ++i) map.emplace(groups[i].groupName, i);
}

}  // namespace

// ---------------------------------------------------------------- creation

void AudioManager::Awake() {
  if (AudioManager* live = Instance(); live && live != this) {
    // A second sound owner would give each sound a second voice: it goes before it hears anything.
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  // Set only past the duplicate check, so Start and OnDestroy skip a later instance, which has
  // made no voices or subscriptions.
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
  Subscribe();

  SoundClips clips = LoadSoundClips();
  // A bad entry is logged and costs only its own clip: its sound is still built below, with an
  // empty clip name.
  for (const std::string& error : clips.errors) engine::Log::Error(error);
  engine::Audio& audio = engine().Service<engine::Audio>();
  for (const auto& [name, clip] : clips.byName) audio.RegisterClip(clip.clip, clip.length);

  SoundTables tables = BuildSoundTables(clips);
  for (Sound& sound : tables.sounds) {
    if (soundDictionary_.count(sound.name)) {
      engine::Log::Error("sound '{}' is listed twice; the first one plays", sound.name);
      continue;
    }
    sound.source = MakeVoice();
    SetVoice(*sound.source, sound);
    // The index is taken before the push, so it is the place the sound is about to fill: 0 for the
    // first, 1 for the second. An index stays right when sounds_ grows and moves its elements,
    // which a pointer would not.
    soundDictionary_.emplace(sound.name, sounds_.size());
    sounds_.push_back(std::move(sound));
  }
  rngSounds_ = std::move(tables.rngSounds);
  objectiveSoundGroup_ = std::move(tables.objectiveSoundGroup);
  cheeringSoundGroup_ = std::move(tables.cheeringSoundGroup);
  positiveSoundGroup_ = std::move(tables.positiveSoundGroup);
  frustrationSoundGroup_ = std::move(tables.frustrationSoundGroup);
  announcerAudioSource_ = MakeVoice();
}

void AudioManager::Start() {
  if (!isInstance_) return;
  // Only random groups own a voice; the announcer groups share announcerAudioSource_. Until the
  // maps below are filled, group requests find no group and stay silent.
  for (SoundGroup& group : rngSounds_) group.source = MakeVoice();
  IndexGroups(rngSounds_, rngSoundGroupDictionary_);
  IndexGroups(objectiveSoundGroup_, objectiveSoundGroupDictionary_);
  IndexGroups(cheeringSoundGroup_, cheeringSoundGroupDictionary_);
  IndexGroups(positiveSoundGroup_, positiveSoundGroupDictionary_);
  IndexGroups(frustrationSoundGroup_, frustrationSoundGroupDictionary_);
}

void AudioManager::OnDestroy() {
  if (isInstance_) Unsubscribe();
}

void AudioManager::Subscribe() {
  // Keep this list and Unsubscribe in step: both name the same ten events and handlers, so that
  // none stays registered once the owner is destroyed.
  EventBroker::PlaySound.Subscribe(this, &AudioManager::Play);
  EventBroker::PlaySoundGroup.Subscribe(this, &AudioManager::PlayFromSoundGroup);
  EventBroker::PlayObjectiveGroup.Subscribe(this, &AudioManager::PlayFromSoundGroupObjective);
  EventBroker::PlayCheeringGroup.Subscribe(this, &AudioManager::PlayFromSoundGroupCheering);
  EventBroker::PlayPositiveGroup.Subscribe(this, &AudioManager::PlayFromSoundGroupPositive);
  EventBroker::PlayFrustrationGroup.Subscribe(this, &AudioManager::PlayFromSoundGroupFrustration);
  EventBroker::StopSound.Subscribe(this, &AudioManager::Stop);
  EventBroker::MusicOff.Subscribe(this, &AudioManager::StopMusic);
  EventBroker::SoundOff.Subscribe(this, &AudioManager::StopSfx);
  EventBroker::IsSoundPlaying.Subscribe(this, &AudioManager::IsSoundPlaying);
}

void AudioManager::Unsubscribe() {
  EventBroker::PlaySound.Unsubscribe(this, &AudioManager::Play);
  EventBroker::PlaySoundGroup.Unsubscribe(this, &AudioManager::PlayFromSoundGroup);
  EventBroker::PlayObjectiveGroup.Unsubscribe(this, &AudioManager::PlayFromSoundGroupObjective);
  EventBroker::PlayCheeringGroup.Unsubscribe(this, &AudioManager::PlayFromSoundGroupCheering);
  EventBroker::PlayPositiveGroup.Unsubscribe(this, &AudioManager::PlayFromSoundGroupPositive);
  EventBroker::PlayFrustrationGroup.Unsubscribe(this, &AudioManager::PlayFromSoundGroupFrustration);
  EventBroker::StopSound.Unsubscribe(this, &AudioManager::Stop);
  EventBroker::MusicOff.Unsubscribe(this, &AudioManager::StopMusic);
  EventBroker::SoundOff.Unsubscribe(this, &AudioManager::StopSfx);
  EventBroker::IsSoundPlaying.Unsubscribe(this, &AudioManager::IsSoundPlaying);
}

engine::Handle<engine::AudioSource> AudioManager::MakeVoice() {
  return engine::MakeHandle(&gameObject().AddComponent<engine::AudioSource>());
}

// Copies a record onto a voice without starting it; SpatialBlend is left out. A shared voice goes
// through here for each pick, so the previous member's volume, pitch or loop does not carry over.
void AudioManager::SetVoice(engine::AudioSource& voice, const Sound& sound) {
  voice.SetPlayOnAwake(sound.playOnAwake);
  voice.SetGroup(sound.group);
  voice.SetLoop(sound.loop);
  voice.SetClip(sound.Clip);
  voice.SetVolume(sound.volume);
  voice.SetPitch(sound.pitch);
}

// ---------------------------------------------------------------- look-ups

bool AudioManager::MusicIsOff() { return engine::Storage::Prefs().GetInt(kMusicOffKey, 0) == 1; }
bool AudioManager::SfxIsOff() { return engine::Storage::Prefs().GetInt(kSfxOffKey, 0) == 1; }

std::optional<LevelSoundState> AudioManager::RunningLevel() {
  return levelSource_ ? levelSource_() : std::nullopt;
}

const Sound* AudioManager::FindSound(const std::string& name) const {
  auto it = soundDictionary_.find(name);
  return it == soundDictionary_.end() ? nullptr : &sounds_[it->second];
}

Sound* AudioManager::FindSoundMutable(const std::string& name) {
  auto it = soundDictionary_.find(name);
  return it == soundDictionary_.end() ? nullptr : &sounds_[it->second];
}

std::string AudioManager::ObjectiveGroupName(const LevelSoundState& level) {
  std::string name = ObjectiveLineOf(level.currentLevelObjective);
  // A second objective takes over the choice of line. With Grass first and one second objective,
  // Ice gives "SNOW-GROUP", Balloon gives "" and so silence, and Hydrant keeps "GRASS-GROUP". When
  // the count is 0 the second kind is not looked at, whatever it holds.
  if (level.numberOfSecondObjectives != 0) {
    switch (level.currentLevelSecondObjective) {
      case Objective::Ambulance:
      case Objective::Ice:
      case Objective::Grass:
      case Objective::wreckedCar:
      case Objective::FlockOfSheep:
      case Objective::Helicopter: name = ObjectiveLineOf(level.currentLevelSecondObjective); break;
      case Objective::ConstructionWorker:
      case Objective::Accident:
      case Objective::Garbage:
      case Objective::Tire:
      case Objective::Balloon:
      case Objective::Mertro: name = ""; break;
      // ClearTheBoard, None, FireTruck, Hydrant and Tree leave the first objective's line.
      default: break;
    }
  }
  return name;
}

std::string AudioManager::FrustrationGroupName(const LevelSoundState& level) {
  // Here a second objective replaces the first outright: Ice first with Tree second gives
  // "TRAFFIC-FRUSTRATION", not "SNOW-FRUSTRATION".
  return FrustrationLineOf(level.numberOfSecondObjectives != 0 ? level.currentLevelSecondObjective
                                                               : level.currentLevelObjective);
}

// ---------------------------------------------------------------- named sounds

void AudioManager::Play(const std::string& name) {
  if (name.empty()) return;
  Sound* sound = FindSoundMutable(name);
  if (!sound) return;
  // The sound has to be found first, since its music flag decides which setting applies.
  if (sound->music ? MusicIsOff() : SfxIsOff()) return;
  engine::AudioSource* voice = sound->source.Get();
  if (!voice || voice->isPlaying()) return;
  voice->Play();
}

void AudioManager::Stop(const std::string& name) {
  if (Sound* sound = FindSoundMutable(name))
    if (engine::AudioSource* voice = sound->source.Get()) voice->Stop();
}

bool AudioManager::IsSoundPlaying(const std::string& name) {
  const Sound* sound = FindSound(name);
  if (!sound) return false;
  const engine::AudioSource* voice = sound->source.Get();
  return voice && voice->isPlaying();
}

// ---------------------------------------------------------------- groups

void AudioManager::PlayFromSoundGroup(const std::string& groupName) {
  if (SfxIsOff()) return;
  auto it = rngSoundGroupDictionary_.find(groupName);
  if (it == rngSoundGroupDictionary_.end()) return;
  const SoundGroup& group = rngSounds_[it->second];
  engine::AudioSource* voice = group.source.Get();
  if (group.sounds.empty() || !voice) return;
  // The index relies on Range leaving out its upper bound: three members give 0, 1 or 2. The empty
  // check above must come first, as an empty group has no valid index.
  const Sound& member = group.sounds[engine::Random::Global().Range(0, static_cast<int>(group.sounds.size()))];
  SetVoice(*voice, member);
  voice->Play();
}

void AudioManager::PlayAnnouncerLine(const std::vector<SoundGroup>& groups, const GroupMap& map,
                                     const std::string& groupName) {
  if (SfxIsOff()) return;
  engine::AudioSource* voice = announcerAudioSource_.Get();
  if (!voice || voice->isPlaying()) return;  // a line is playing: this one is dropped
  // With no level running the tutorial test passes, so cheering and praise can be heard outside a
  // level too.
  if (auto level = RunningLevel(); level && level->isTutorial) return;
  auto it = map.find(groupName);
  if (it == map.end()) return;
  const SoundGroup& group = groups[it->second];
  if (group.sounds.empty()) return;
  const Sound& member = group.sounds[engine::Random::Global().Range(0, static_cast<int>(group.sounds.size()))];
  SetVoice(*voice, member);
  voice->Play();
}

void AudioManager::PlayFromSoundGroupObjective() {
  // Half of the requests stay silent.
  if (engine::Random::Global().Range(0, 2) != 1) return;
  auto level = RunningLevel();
  if (!level) return;  // no level, no objective
  std::string name = ObjectiveGroupName(*level);
  if (name.empty()) return;
  PlayAnnouncerLine(objectiveSoundGroup_, objectiveSoundGroupDictionary_, name);
}

void AudioManager::PlayFromSoundGroupCheering(const std::string& groupName) {
  if (groupName.empty()) return;
  PlayAnnouncerLine(cheeringSoundGroup_, cheeringSoundGroupDictionary_, groupName);
}

void AudioManager::PlayFromSoundGroupPositive(const std::string& groupName) {
  PlayAnnouncerLine(positiveSoundGroup_, positiveSoundGroupDictionary_, groupName);
}

void AudioManager::PlayFromSoundGroupFrustration() {
  auto level = RunningLevel();
  if (!level) return;  // no level, no objective to be frustrated about
  std::string name = FrustrationGroupName(*level);
  // Logged before PlayAnnouncerLine decides, so a name in the log does not mean the line was
  // heard.
  engine::Log::Info(name);
  PlayAnnouncerLine(frustrationSoundGroup_, frustrationSoundGroupDictionary_, name);
}

// ---------------------------------------------------------------- settings toggled

std::vector<std::string> AudioManager::MusicOfThisPlace() const {
  const std::string& scene = engine().activeSceneName();
  if (scene == kGameScene) return {"game"};
  if (scene != kMenuScene) return {};
  TabState* tab = EventBroker::CallOnGetActiveTab();
  // Without a tab or an installed source the kind is None, which ends at the plain menu music
  // below; the source is called only when both exist.
  Ulvren::Tabs kind = tab && tabKindSource_ ? tabKindSource_(tab) : Ulvren::Tabs::None;
  if (kind == Ulvren::Tabs::Garage) return {"GARAGE-BACKGROUND", "GARAGE-MUSIC"};
  if (kind == Ulvren::Tabs::CampaignMap) return {"menu", "CITY-BACKGROUND"};
  return {"menu"};
}

void AudioManager::StopMusic() {
  // The setting is read from the preferences, not passed in, so it must be stored before the event
  // is raised.
  if (MusicIsOff()) {
    for (Sound& sound : sounds_)
      if (sound.music)
        if (engine::AudioSource* voice = sound.source.Get(); voice && voice->isPlaying()) voice->Stop();
    return;
  }
  // Play skips music that is already running, so only what is silent starts. When two names come
  // back they sound together, each on its own voice.
  for (const std::string& name : MusicOfThisPlace()) Play(name);
}

void AudioManager::StopSfx() {
  // The effects setting is not read: effects stop whichever way it was toggled and none is
  // restarted, so a loop such as "CAR-TO-SCORE-BACKGROUND" needs a new Play request.
  for (Sound& sound : sounds_)
    if (!sound.music)
      if (engine::AudioSource* voice = sound.source.Get()) voice->Stop();
}
