#include "desktop/ClipBank.h"

#include "engine/core/Log.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {

namespace {

std::vector<int16_t> ToSamples(const std::vector<float>& in) {
  std::vector<int16_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

// The file's samples fitted to the clip's length; nothing (logged) when it cannot be read.
bool ReadFile(const ClipDescription& clip, int rate, std::vector<int16_t>& out) {
  const auto path = engine::Content::PathOf(clip.file);
  const std::string shown = engine::Content::DisplayName(clip.file);
  if (!path) return false;
  Mix_Chunk* chunk = Mix_LoadWAV(path->string().c_str());
  if (!chunk) {
    engine::Log::Error("sound: {} for \"{}\" cannot be read: {}", shown, clip.sound, Mix_GetError());
    return false;
  }
  out.resize(chunk->alen / sizeof(int16_t));
  std::memcpy(out.data(), chunk->abuf, out.size() * sizeof(int16_t));
  Mix_FreeChunk(chunk);
  const double lasts = static_cast<double>(out.size()) / rate;
  if (std::fabs(lasts - clip.length) > ClipBank::kLengthSlack)
    engine::Log::Warning("sound: {} lasts {:.2f} s but \"{}\" says {:.2f} s; it is fitted to {:.2f} s", shown, lasts,
                         clip.sound, clip.length, clip.length);
  out.resize(static_cast<size_t>(std::llround(clip.length * rate)), 0);
  return true;
}

}  // namespace

ClipBank::ClipBank(const ClipSynth& synth, int rate) : rate_(rate) {
  for (const auto& [name, clip] : synth.clips()) {
    std::vector<int16_t> samples;
    if (!clip.file.empty()) {
      if (!ReadFile(clip, rate, samples)) continue;
    } else {
      samples = ToSamples(ClipSynth::Render(clip, rate));
    }
    clips_.emplace(name, std::move(samples));
  }
}

int ClipBank::PitchKey(float pitch) {
  const float p = std::fabs(pitch);
  if (!(p > 0) || !std::isfinite(p)) return 0;
  return static_cast<int>(std::clamp(std::lround(p * 100), 5L, 800L));
}

const std::vector<int16_t>* ClipBank::Samples(const std::string& clip, float pitch) {
  auto it = clips_.find(clip);
  const int key = PitchKey(pitch);
  if (it == clips_.end() || key == 0) return nullptr;
  if (key == 100 || it->second.empty()) return &it->second;
  auto [at, added] = pitched_.try_emplace({clip, key});
  if (added) {
    // Linear interpolation between neighbouring samples, `speed` samples of the clip a sample.
    const std::vector<int16_t>& in = it->second;
    const double speed = key / 100.0;
    const size_t n = static_cast<size_t>(std::llround(static_cast<double>(in.size()) / speed));
    at->second.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) * speed;
      const size_t a = std::min(in.size() - 1, static_cast<size_t>(x));
      const size_t b = std::min(in.size() - 1, a + 1);
      const double f = x - static_cast<double>(a);
      at->second[i] = static_cast<int16_t>(std::lround(in[a] + (in[b] - in[a]) * f));
    }
  }
  return &at->second;
}

}  // namespace desktop
