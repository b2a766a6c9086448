/*
 * Ties one Audio voice to a component's life: Awake makes it, disabling silences it and OnDestroy
 * gives it back. The settings are kept here and handed over at each Play, while volume, pitch and
 * loop also reach a playing voice at once.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/Engine.h"

namespace engine {

Audio* AudioSource::audio() const { return &engine().Service<Audio>(); }

void AudioSource::Awake() { voice_ = audio()->CreateVoice(); }

void AudioSource::OnEnable() {
  // Runs at every enabling, so switching the component off and on starts the clip again.
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  // FindService may yield null, in which case there is no voice left to remove.
  if (Audio* a = engine().FindService<Audio>()) a->DestroyVoice(voice_);
  voice_ = 0;
}

bool AudioSource::Play() {
  if (!voice_) return false;
  return audio()->PlayVoice(voice_, clip_, settings_);
}

void AudioSource::Stop() {
  if (voice_)
    if (Audio* a = engine().FindService<Audio>()) a->StopVoice(voice_);
}

bool AudioSource::isPlaying() const {
  Audio* a = engine().FindService<Audio>();
  return voice_ && a && a->VoicePlaying(voice_);
}

double AudioSource::time() const {
  Audio* a = engine().FindService<Audio>();
  return voice_ && a ? a->VoiceTime(voice_) : 0.0;
}

void AudioSource::SetVolume(float v) {
  settings_.volume = v;
  if (voice_) audio()->SetVoiceVolume(voice_, v);
}

void AudioSource::SetPitch(float p) {
  settings_.pitch = p;
  if (voice_) audio()->SetVoicePitch(voice_, p);
}

void AudioSource::SetLoop(bool on) {
  settings_.loop = on;
  if (voice_) audio()->SetVoiceLoop(voice_, on);
}

}  // namespace engine
