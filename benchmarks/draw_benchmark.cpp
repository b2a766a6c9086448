// Cost of drawing one frame of the busiest shipped level (the most board pieces) at the phone's
// resolution, 1080 x 1920, with SDL's software renderer on an in-memory surface: the world's
// draw list, every sprite through its cached texture, the interface list. Reported in
// milliseconds per frame; the goal is below 4 ms. Also the cost of painting one procedural
// picture the first time it is drawn at a size (a car cell, a face, a win panel at full screen).

#include "puzzle/LevelScreenStandIn.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/SdlSession.h"
#include "desktop/ShapePainter.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/WorldDrawList.h"
#include "engine/storage/Storage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The shipped level with the most placed pieces, and its index.
std::pair<std::shared_ptr<LevelsType>, int> BusiestLevel() {
  std::shared_ptr<LevelsType> best;
  int bestIndex = 0;
  size_t most = 0;
  for (int index = 0; index < 100; ++index) {
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(index);
    if (!read.ok()) continue;
    const auto* plain = dynamic_cast<const LevelSettings*>(read.record.get());
    const size_t pieces = plain ? plain->gridGameObjects.size() + static_cast<size_t>(plain->numberOfColumns * plain->numberOfRows) : 0;
    if (pieces > most) {
      most = pieces;
      best = read.record;
      bestIndex = index;
    }
  }
  return {best, bestIndex};
}

void BM_DrawBusiestLevelFrame(benchmark::State& state) {
  engine::ScopedStorage storage;
  engine::ScopedLogCapture quiet;
  desktop::SdlSession sdl(false);
  auto [record, index] = BusiestLevel();
  if (!record || !sdl.ok()) {
    state.SkipWithError("no level or no SDL");
    return;
  }
  EventBroker::ResetAllForTests();
  {
    engine::Engine eng;
    auto& scenes = eng.CreateObject("Managers").AddComponent<GameSceneManager>();
    scenes.gameData.maxScoreCoefficient = 1.0f;
    scenes.levelSettings.resize(static_cast<size_t>(index) + 1);
    scenes.levelSettings[static_cast<size_t>(index)] = record;
    scenes.currentLevel = index;
    scenes.currentLevelData = Ulvren::LevelData{std::to_string(index + 1), index, false, false};
    eng.CreateObject("Game UI").AddComponent<LevelScreenStandIn>();
    LevelScene::Build(eng);
    eng.StepSeconds(6.0);  // past the intro

    desktop::RasterTarget target = desktop::RasterTarget::Surface({1080, 1920});
    desktop::TextPainter text(target.renderer());
    desktop::SpriteSheet sheet(target.renderer(), desktop::SpriteRules::Load(), text.Font(1, 56));
    desktop::Presenter presenter(target.renderer(), sheet, text);
    presenter.Draw(eng);  // every texture made once
    SDL_RenderFlush(target.renderer());
    for (auto _ : state) {
      presenter.Draw(eng);
      SDL_RenderFlush(target.renderer());  // the software renderer draws when flushed
    }
    state.counters["level"] = index;
    state.counters["items"] = static_cast<double>(engine::BuildWorldDrawList(eng, *desktop::Presenter::ViewCamera()).size());
  }
  EventBroker::ResetAllForTests();
}
BENCHMARK(BM_DrawBusiestLevelFrame)->Unit(benchmark::kMillisecond);

// Painting one sprite key's picture at a size in pixels (what a first use at that size costs).
void BM_PaintPicture(benchmark::State& state, const char* key, int width, int height) {
  const desktop::SpriteRules rules = desktop::SpriteRules::Load();
  const desktop::SpriteLook look = rules.Look(key);
  for (auto _ : state) benchmark::DoNotOptimize(desktop::ShapePainter::Paint(look, {width, height}));
  state.counters["pixels"] = static_cast<double>(width) * height;
}
BENCHMARK_CAPTURE(BM_PaintPicture, car_cell, "RedCar_BottomToTop", 120, 120)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintPicture, face, "Character_Mashti", 300, 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintPicture, win_panel, "EndPanel", 900, 1100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintPicture, garage_wall, "GarageItem_WallOld", 1080, 620)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
