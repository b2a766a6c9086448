/*
 * Keeps the state of sounds as numbers: which voice plays which clip, how far it has got, and how
 * loud its group is. No per-frame update exists; a voice's position is brought up to date from the
 * unscaled clock when someone asks about it or changes its pitch or loop. Play and Stop by name
 * map each name to one voice and then use the same voice calls that take an id. PlayVoice is where
 * starts happen, and it appends each one to the record that PlayCount searches.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

Audio::Audio(Engine& engine) : engine_(engine) {
  groups_[kMusic] = Group{};
  groups_[kSfx] = Group{};
}

Audio& Audio::Get() { return Engine::Get().Service<Audio>(); }

double Audio::Now() const { return engine_.time().unscaledTime; }

void Audio::RegisterClip(const std::string& name, double lengthSeconds) {
  // A length that is negative, infinite or not a number is stored as 0, so the position arithmetic
  // stays finite and such a clip ends at once unless looped.
  clips_[name] = std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0.0;
  // Forgetting the warning lets a name be reported again should its clip be missing later.
  warned_.erase(name);
}

double Audio::ClipLength(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? 0.0 : it->second;
}

// ---------------------------------------------------------------- voices

int Audio::CreateVoice() {
  // Ids start at 1 and grow, so 0 can stand for no voice, and the map's key order is the order of
  // creation.
  voices_[++lastVoice_] = Voice{};
  return lastVoice_;
}

void Audio::DestroyVoice(int voice) { voices_.erase(voice); }

Audio::Voice* Audio::FindVoice(int id) {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

const Audio::Voice* Audio::FindVoice(int id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

// Adds the time since the last update, scaled by the pitch's magnitude: from position 1, half a
// second at pitch 2 gives 2. A looping voice wraps, so 3.5 in a clip of 3 becomes 0.5; any other
// stops at the clip's end and returns to 0.
void Audio::Advance(Voice& v) const {
  double now = Now();
  if (!v.playing) {
    // Keeps idle time from being counted as playing time.
    v.updatedAt = now;
    return;
  }
  v.position += (now - v.updatedAt) * std::fabs(v.settings.pitch);
  v.updatedAt = now;
  double length = ClipLength(v.clip);
  if (v.settings.loop) {
    if (length > 0) v.position = std::fmod(v.position, length);
  } else if (v.position >= length) {
    v.playing = false;
    v.position = 0;
  }
}

bool Audio::PlayVoice(int voice, const std::string& clip, const SoundSettings& settings) {
  Voice* v = FindVoice(voice);
  if (!v) return false;
  if (!HasClip(clip)) {
    // insert reports whether the name is new, so a missing clip is logged once, not at every
    // attempt.
    if (warned_.insert(clip).second) Log::Warning("Audio: no clip named '{}'", clip);
    return false;
  }
  v->clip = clip;
  v->settings = settings;
  if (!groups_.count(settings.group)) groups_[settings.group] = Group{};
  v->playing = true;
  v->position = 0;
  ++v->starts;
  v->updatedAt = Now();
  // The effective volume is a snapshot of this moment; later mixer changes don't alter the record.
  played_.push_back(PlayRecord{clip, Now(), settings.volume, settings.pitch, settings.group, settings.loop,
                               EffectiveVolume(settings.group, settings.volume)});
  // A clip of no length is over at once.
  if (!settings.loop && ClipLength(clip) <= 0) v->playing = false;
  return true;
}

void Audio::StopVoice(int voice) {
  if (Voice* v = FindVoice(voice)) {
    v->playing = false;
    v->position = 0;
  }
}

bool Audio::VoicePlaying(int voice) const {
  // Looks in the mutable map directly, because the const FindVoice yields a const voice that
  // Advance couldn't update.
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  Advance(it->second);
  return it->second.playing;
}

double Audio::VoiceTime(int voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return 0;
  Advance(it->second);
  return it->second.position;
}

void Audio::SetVoicePitch(int voice, float pitch) {
  if (Voice* v = FindVoice(voice)) {
    // Time already elapsed must count at the old pitch before the new one applies.
    Advance(*v);
    v->settings.pitch = pitch;
  }
}

void Audio::SetVoiceVolume(int voice, float volume) {
  if (Voice* v = FindVoice(voice)) v->settings.volume = volume;
}

void Audio::SetVoiceLoop(int voice, bool loop) {
  if (Voice* v = FindVoice(voice)) {
    // Settles the old mode first: a one-second clip asked to loop after 1.5 seconds has already
    // ended and is not revived.
    Advance(*v);
    v->settings.loop = loop;
  }
}

std::vector<VoiceState> Audio::Voices() const {
  std::vector<VoiceState> out;
  out.reserve(voices_.size());
  for (auto& [id, v] : voices_) {
    Advance(v);
    out.push_back(VoiceState{id, v.clip, v.settings, v.playing, v.position, v.starts});
  }
  return out;
}

// ---------------------------------------------------------------- one voice per name

bool Audio::Play(const std::string& name, const SoundSettings& settings) {
  if (name.empty()) return false;
  auto it = namedVoices_.find(name);
  if (it == namedVoices_.end()) it = namedVoices_.emplace(name, CreateVoice()).first;
  // VoicePlaying also advances the voice, so a sound that has run out can start again; without
  // this check PlayVoice would restart one still playing.
  if (VoicePlaying(it->second)) return false;
  return PlayVoice(it->second, name, settings);
}

void Audio::Stop(const std::string& name) {
  auto it = namedVoices_.find(name);
  if (it != namedVoices_.end()) StopVoice(it->second);
}

bool Audio::IsPlaying(const std::string& name) const {
  auto it = namedVoices_.find(name);
  return it != namedVoices_.end() && VoicePlaying(it->second);
}

void Audio::StopAll() {
  for (auto& [id, v] : voices_) {
    v.playing = false;
    v.position = 0;
  }
}

int Audio::PlayCount(const std::string& name) const {
  int n = 0;
  for (auto& r : played_)
    if (r.name == name) ++n;
  return n;
}

// ---------------------------------------------------------------- mixer

void Audio::SetGroupVolume(const std::string& group, float volume) { groups_[group].volume = Clamp01(volume); }

float Audio::GroupVolume(const std::string& group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? 1.0f : it->second.volume;
}

void Audio::SetGroupMute(const std::string& group, bool muted) { groups_[group].muted = muted; }

bool Audio::GroupMuted(const std::string& group) const {
  auto it = groups_.find(group);
  return it != groups_.end() && it->second.muted;
}

void Audio::SetMasterVolume(float v) { master_ = Clamp01(v); }

// With volume 0.5, group volume 0.5 and master 0.8 the result is 0.2. An unknown group counts as
// unmuted at full volume.
float Audio::EffectiveVolume(const std::string& group, float volume) const {
  if (GroupMuted(group)) return 0;
  return Clamp01(volume) * GroupVolume(group) * master_;
}

}  // namespace engine
