/*
 * Settles the screen resolution once per process, from a saved scale or from a short measurement.
 * Start either applies the saved scale at once or runs Fps, which samples the frame rate into
 * avreg while a delayed call to dochange waits to turn the last sample into a scale.
 * GameSceneManager::set is the flag both ways share: once it is true, a later Start returns
 * without touching the resolution.
 */
#include "foundation/startup/Benchmark.h"

#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/Storage.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kRefreshRate = 60;
constexpr float kFirstWaitSeconds = 1;
constexpr float kMeasureSeconds = 5;

}  // namespace

double Benchmark::ScaleFor(float framesPerSecond) {
  if (framesPerSecond < 30) return 0.5;
  if (framesPerSecond < 45) return 0.7;
  return 0.8;
}

void Benchmark::Start() {
  engine::SaveFile& save = engine::Storage::Save();
  if (GameSceneManager::set) return;  // a scale was applied in this process already
  engine::SaveRead<float> saved = save.GetFloat(qualityKey);
  if (save.HasKey(qualityKey)) {
    if (!saved.ok()) {
      engine::Log::Warning("Benchmark: the saved \"{}\" cannot be read; the resolution stays", qualityKey);
      return;
    }
    res = saved.value;
    // The product is cut to whole pixels: a scale of 0.5 turns 1920 by 1080 into 960 by 540.
    const int width = static_cast<int>(res * static_cast<float>(engine::Screen::width()));
    const int height = static_cast<int>(res * static_cast<float>(engine::Screen::height()));
    engine::Screen::SetResolution(width, height, true, kRefreshRate);
    GameSceneManager::set = true;
    DestroyPanel();
    engine().Destroy(&gameObject());
    return;
  }
  if (engine::Object* panel = OptimizePanel.Get()) panel->SetActive(true);
  StartRoutine([this] { return Fps(); });
}

engine::Routine Benchmark::Fps() {
  co_await engine::WaitForSeconds(kFirstWaitSeconds);
  Invoke("dochange", kMeasureSeconds, [this] { dochange(); });
  while (true) {
    co_await engine::WaitForEndOfFrame();
    const float dt = engine().time().smoothDeltaTime;
    // The first pass only loads the timer. With a refresh of 4, sampling starts after the 1 second
    // wait, the first sample falls near second 5 and dochange runs near second 6, so a longer
    // refresh could leave it without a sample.
    if (timer > 0) timer -= dt;
    else timer = refresh;
    if (timer <= 0) {
      // A zero frame time counts as the lowest rate there is.
      const float rate = dt > 0 ? 1.0f / dt : -std::numeric_limits<float>::infinity();
      // Fractions are dropped: a frame time of 0.034 seconds gives 29.4, stored as 29. Rates
      // outside the int range become the lowest int, which ScaleFor answers with 0.5.
      avreg = std::isfinite(rate) && std::abs(rate) < 2147483648.0f ? std::trunc(rate)
                                                                     : static_cast<float>(std::numeric_limits<int>::min());
    }
    co_await engine::NextFrame();
  }
}

void Benchmark::dochange() {
  const double scale = ScaleFor(avreg);
  const engine::Resolution current = engine::Screen::currentResolution();
  const int width = static_cast<int>(current.width * scale);
  const int height = static_cast<int>(current.height * scale);
  engine::Screen::SetResolution(width, height, true, kRefreshRate);
  res = static_cast<float>(scale);
  DestroyPanel();
  // A failed save does not undo the resolution applied above; it holds for this process.
  if (!engine::Storage::Save().SetFloat(qualityKey, res))
    engine::Log::Warning("Benchmark: the chosen scale could not be saved; the next run measures again");
  GameSceneManager::set = true;
}

void Benchmark::DestroyPanel() {
  if (engine::Object* panel = OptimizePanel.Get()) engine().Destroy(panel);
}
