#include "desktop/AudioBridge.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace desktop {

namespace {

constexpr int kFirstChannels = 32;
constexpr int kBufferSamples = 1024;

}  // namespace

AudioBridge::AudioBridge(const ClipSynth& clips) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
  } else {
    audioStarted_ = true;
    // The format as asked for, whatever the device's: SDL converts, and every clip is made once.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, kBufferSamples, nullptr, 0) != 0) error_ = Mix_GetError();
    else open_ = true;
  }
  if (!open_) {
    engine::Log::Warning("sound: no sound device ({}); the game goes on without sound", error_);
    return;
  }
  channelsInUse_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), false);
  for (const std::string& e : clips.errors()) engine::Log::Error("{}", e);
  bank_.emplace(clips, kRate);
  engine::Log::Info("sound: {} clips, made in the background, playing on {}", clips.clips().size(),
                    SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
}

AudioBridge::~AudioBridge() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  tracks_.clear();
  bank_.reset();
  Mix_Quit();
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioBridge::FreeChannel() {
  auto free = std::find(channelsInUse_.begin(), channelsInUse_.end(), false);
  if (free == channelsInUse_.end()) {
    const size_t before = channelsInUse_.size();
    channelsInUse_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(std::max<size_t>(kFirstChannels, 2 * before)))), false);
    if (channelsInUse_.size() <= before) return -1;
    free = channelsInUse_.begin() + static_cast<long>(before);
  }
  *free = true;
  return static_cast<int>(free - channelsInUse_.begin());
}

void AudioBridge::Halt(Track& track) {
  if (track.channel < 0) return;
  Mix_HaltChannel(track.channel);
  channelsInUse_[static_cast<size_t>(track.channel)] = false;
  track.channel = -1;
}

void AudioBridge::Start(Track& track, const std::vector<int16_t>& samples, double position, bool loop) {
  // Where the voice is, in samples of the clip at its pitch; a voice just started is at its
  // beginning (within a hundredth of a second).
  size_t offset = static_cast<size_t>(std::max(0.0, std::floor(position * kRate * 100.0 / track.pitch)));
  if (offset <= kRate / 100) offset = 0;
  if (offset >= samples.size()) offset = samples.size();
  if (track.channel >= 0) Mix_HaltChannel(track.channel);  // before its chunk changes under the mixer
  else track.channel = FreeChannel();
  if (track.channel < 0 || offset == samples.size()) return;
  track.loop = loop;
  track.chunkLoops = loop && offset == 0;
  track.chunk.allocated = 0;
  track.chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(samples.data() + offset));
  track.chunk.alen = static_cast<Uint32>((samples.size() - offset) * sizeof(int16_t));
  track.chunk.volume = MIX_MAX_VOLUME;
  Mix_Volume(track.channel, track.volume);
  if (Mix_PlayChannel(track.channel, &track.chunk, track.chunkLoops ? -1 : 0) < 0)
    engine::Log::Warning("sound: \"{}\" cannot play: {}", track.clip, Mix_GetError());
}

void AudioBridge::Follow(const engine::Audio& audio) {
  if (!open_) return;
  bank_->LogFindings();
  std::set<int> voices;
  for (const engine::VoiceState& v : audio.Voices()) {
    voices.insert(v.voice);
    auto it = tracks_.find(v.voice);
    const std::vector<int16_t>* samples = v.playing ? bank_->Samples(v.clip, v.settings.pitch) : nullptr;
    if (!samples) {
      // A clip still being made is played once it is there, from where its voice is by then.
      if (v.playing && !bank_->Has(v.clip) &&
          std::find(silentClips_.begin(), silentClips_.end(), v.clip) == silentClips_.end()) {
        silentClips_.push_back(v.clip);
        engine::Log::Warning("sound: the clip \"{}\" has no sound", v.clip);
      }
      if (it != tracks_.end()) {
        Halt(it->second);
        tracks_.erase(it);
      }
      continue;
    }
    Track& track = it != tracks_.end() ? it->second : tracks_[v.voice];
    track.volume = static_cast<int>(
        std::lround(audio.EffectiveVolume(v.settings.group, v.settings.volume) * MIX_MAX_VOLUME));
    const int pitch = ClipBank::PitchKey(v.settings.pitch);
    const bool fresh = track.channel < 0 || track.starts != v.starts || track.clip != v.clip;
    const bool sounding = track.channel >= 0 && Mix_Playing(track.channel) != 0;
    if (fresh || pitch != track.pitch) {
      // A new start (or a voice the bridge has not played yet), or a new speed: on from where
      // the voice is.
      track.clip = v.clip;
      track.starts = v.starts;
      track.pitch = pitch;
      Start(track, *samples, v.position, v.settings.loop);
    } else if (!sounding && v.settings.loop) {
      // A looping voice whose rest-of-clip ran out, or that began to loop once its clip was over
      // on the channel: it goes round from the beginning.
      Start(track, *samples, 0, true);
    } else if (sounding) {
      track.loop = v.settings.loop;
      Mix_Volume(track.channel, track.volume);
    }
  }
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    if (voices.count(it->first)) {
      ++it;
    } else {
      Halt(it->second);
      it = tracks_.erase(it);
    }
  }
  std::set<std::string> playing;
  for (const auto& [voice, track] : tracks_) playing.insert(track.clip);
  bank_->KeepOnly(playing);
}

std::vector<AudioBridge::Heard> AudioBridge::heard() const {
  std::vector<Heard> out;
  for (const auto& [voice, t] : tracks_) {
    if (t.channel < 0) continue;
    out.push_back(Heard{voice, t.clip, t.channel, Mix_Volume(t.channel, -1), t.chunkLoops, t.pitch, t.starts,
                        Mix_Playing(t.channel) != 0});
  }
  return out;
}

}  // namespace desktop
