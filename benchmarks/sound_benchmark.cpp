// Cost of making the game's clips from their descriptions, as the window does once when it opens:
// every clip of content/sounds.json at the mixer's 44100 samples a second, and the longest music
// track alone. Reported in milliseconds.

#include "desktop/ClipSynth.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

}  // namespace

BENCHMARK_MAIN();
