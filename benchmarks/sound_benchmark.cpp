// Cost of making the game's clips from their descriptions: every clip of content/sounds.json at
// the mixer's 44100 samples a second, and the longest music track alone. Reported in
// milliseconds. The window does not wait for that: the bank makes the clips in the background,
// from the user's cache folder once an earlier run made them. So also: how long opening the
// sound takes (what the first frame waits for), how long the bank takes to have every short clip
// ready with a new and with a filled cache, and the memory it holds with the menu's music and
// the city background playing, against all the clips' samples.

#include "desktop/AudioBridge.h"
#include "desktop/ClipBank.h"
#include "desktop/ClipSynth.h"

#include "engine/storage/Paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kRate = 44100;

void BM_MakeEveryClip(benchmark::State& state) {
  const desktop::ClipSynth synth = desktop::ClipSynth::Load();
  double seconds = 0;
  for (const auto& [name, clip] : synth.clips()) seconds += clip.length;
  for (auto _ : state)
    for (const auto& [name, clip] : synth.clips()) benchmark::DoNotOptimize(desktop::ClipSynth::Render(clip, kRate));
  state.counters["clips"] = static_cast<double>(synth.clips().size());
  state.counters["seconds of sound"] = seconds;
}
BENCHMARK(BM_MakeEveryClip)->Unit(benchmark::kMillisecond);

void BM_MakeTheLongestClip(benchmark::State& state) {
  const desktop::ClipSynth synth = desktop::ClipSynth::Load();
  const auto longest = std::max_element(synth.clips().begin(), synth.clips().end(),
                                        [](const auto& a, const auto& b) { return a.second.length < b.second.length; });
  for (auto _ : state) benchmark::DoNotOptimize(desktop::ClipSynth::Render(longest->second, kRate));
  state.counters["seconds of sound"] = longest->second.length;
}
BENCHMARK(BM_MakeTheLongestClip)->Unit(benchmark::kMillisecond);

// On SDL's dummy driver unless the run names another.
void DummySoundDevice() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

void BM_OpenTheSound(benchmark::State& state) {
  DummySoundDevice();
  engine::ScopedPaths paths;
  for (auto _ : state) {
    // As the program does after its first frame: the descriptions read, the device opened.
    auto bridge = std::make_unique<desktop::AudioBridge>(desktop::ClipSynth::Load());
    state.PauseTiming();
    if (!bridge->ok()) state.SkipWithError("no sound device");
    else bridge->bank()->WaitUntilMade();
    bridge.reset();  // closing waits for the device's thread: not what a frame waits for
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTheSound)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every short clip ready: with a new cache folder (Arg 0) and with the one the run before filled (1).
void BM_EveryShortClipReady(benchmark::State& state) {
  engine::ScopedPaths paths;
  const desktop::ClipSynth synth = desktop::ClipSynth::Load();
  if (state.range(0) == 1) desktop::ClipBank(synth, kRate).WaitUntilMade();
  for (auto _ : state) {
    if (state.range(0) == 0) {
      state.PauseTiming();
      std::filesystem::remove_all(engine::Paths::CacheFolder());
      state.ResumeTiming();
    }
    desktop::ClipBank bank(synth, kRate);
    bank.WaitUntilMade();
  }
}
BENCHMARK(BM_EveryShortClipReady)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoundMemory(benchmark::State& state) {
  engine::ScopedPaths paths;
  const desktop::ClipSynth synth = desktop::ClipSynth::Load();
  double all = 0, held = 0;
  for (const auto& [name, clip] : synth.clips()) all += std::llround(clip.length * kRate) * 2.0;
  for (auto _ : state) {
    desktop::ClipBank bank(synth, kRate);
    bank.WaitUntilMade();
    for (const char* playing : {"menu", "city-background"}) bank.Samples(playing);
    bank.WaitUntilMade();
    held = static_cast<double>(bank.heldBytes());
  }
  state.counters["held_MB"] = held / 1e6;
  state.counters["all_clips_MB"] = all / 1e6;
}
BENCHMARK(BM_SoundMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
