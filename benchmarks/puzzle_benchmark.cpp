// Cost of the turn loop on the largest board, 30 × 30 cells with a car on most of them: one sweep
// step (one direction, every line marked), one match pass (every line scanned for colour runs),
// one engine frame of that board's level at rest and one whole turn from a tap to rest; and a
// shipped level played headless at the 60 fps frame step, reported as simulated time over wall
// time. Goals on a quiet core of a development machine: a sweep step under 20 µs and a match pass
// under 40 µs, both with no allocation, an engine frame at rest under 0.25 ms, a level at 500
// times real time or faster. "allocs" is the number of heap allocations per iteration, "x_goal"
// the time over its goal.

#include "puzzle/LevelScreenStandIn.h"
#include "puzzle/board/BoardState.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/MovementCheckState.h"
#include "puzzle/states/ProcessState.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/rendering/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"

#include "GoalRatio.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Every heap allocation of the program is counted. GCC cannot see that the replaced operator new
// below pairs with these deletes, hence the pragma.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kSize = 30;

// The board of a running level: every cell laid, four cars in five, in six colours and the four
// directions, drawn from a fixed seed so every run measures the same board.
struct FullBoard {
  engine::Engine eng;
  LevelStateManager* level = nullptr;

  FullBoard() {
    EventBroker::ResetAllForTests();
    level = &eng.CreateObject("Level").AddComponent<LevelStateManager>();
    BoardState& board = level->board;
    board.CreateGrid(kSize, kSize);
    engine::Random random(20261227);
    const Ulvren::CarColor colours[] = {Ulvren::CarColor::Red,    Ulvren::CarColor::Blue,  Ulvren::CarColor::Green,
                                        Ulvren::CarColor::Yellow, Ulvren::CarColor::Orange, Ulvren::CarColor::Gray};
    for (int x = 0; x < kSize; ++x)
      for (int y = 0; y < kSize; ++y) {
        auto& cell = board.gridData[x][y];
        cell = std::make_shared<GridData>();
        cell->baseTile = engine::MakeHandle(&eng.CreateObject("tile").AddComponent<Tiles>());
        if (random.Range(0, 5) == 0) continue;
        auto& car = eng.CreateObject("car").AddComponent<CarController>();
        car.currentPositionInArray = {x, y};
        car.currentDirection = static_cast<BoardDirection>(random.Range(0, 4));
        car.Color.colorEnum = colours[random.Range(0, 6)];
        cell->car = engine::MakeHandle(&car);
      }
  }
  void MarkAll() {
    level->board.movableXs = level->board.movableYs = (1u << kSize) - 1;
    level->board.matchingXs = level->board.matchingYs = (1u << kSize) - 1;
  }
};

void BM_SweepStep(benchmark::State& state) {
  FullBoard b;
  b.MarkAll();
  const BoardDirection directions[] = {BoardDirection::Down, BoardDirection::Left, BoardDirection::Top,
                                       BoardDirection::Right};
  MovementCheckState::ScanDirection(b.level->board, BoardDirection::Down);  // warm up
  const long before = gAllocations.load();
  int i = 0;
  GoalRatio goal(20e-6);
  for (auto _ : state) {
    MovementCheckState::ScanDirection(b.level->board, directions[i++ & 3]);
    benchmark::ClobberMemory();
  }
  const long allocations = gAllocations.load() - before;
  goal.Report(state);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SweepStep)->Unit(benchmark::kMicrosecond);

void BM_MatchPass(benchmark::State& state) {
  FullBoard b;
  // The first pass gives the run lists their storage, which later passes reuse.
  b.MarkAll();
  ProcessState::ColorMatchCheck(*b.level);
  const long before = gAllocations.load();
  GoalRatio goal(40e-6);
  for (auto _ : state) {
    b.MarkAll();
    b.level->verticalList.clear();
    b.level->horizontalList.clear();
    ProcessState::ColorMatchCheck(*b.level);
    benchmark::DoNotOptimize(b.level->verticalList.size());
  }
  const long allocations = gAllocations.load() - before;
  goal.Report(state);
  state.counters["runs"] = static_cast<double>(b.level->verticalList.size() + b.level->horizontalList.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchPass)->Unit(benchmark::kMicrosecond);


// A level scene running headless: the scene-flow manager holding the record, the level's puzzle
// objects and the level screen's stand-in; taps go through the touch input.
class LevelRun {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit LevelRun(std::shared_ptr<LevelsType> record, int index = 0) {
    EventBroker::ResetAllForTests();
    engine::Object& managers = eng.CreateObject("Managers");
    auto& scenes = managers.AddComponent<GameSceneManager>();
    scenes.gameData.maxScoreCoefficient = 1.0f;
    scenes.levelSettings.resize(static_cast<size_t>(index) + 1);
    scenes.levelSettings[static_cast<size_t>(index)] = std::move(record);
    scenes.currentLevel = index;
    scenes.currentLevelData = Ulvren::LevelData{std::to_string(index + 1), index, false, false};
    eng.CreateObject("Game UI").AddComponent<LevelScreenStandIn>();
    parts = LevelScene::Build(eng);
    eng.Step(kFrame);
  }
  ~LevelRun() { EventBroker::ResetAllForTests(); }

  LevelStateManager& level() { return *parts.levelState; }
  bool Waiting() { return level().currentState == &level().waitForInputState; }
  bool Finished() { return level().currentState == &level().finishState; }
  bool RunUntilWaitingOrFinished(int frames) {
    const bool ok = eng.RunUntil([&] { return Waiting() || Finished(); }, frames);
    frames_ += frames;
    return ok;
  }
  // A tap on a start point's cell, then frames until the turn is over.
  bool Turn(engine::Vec2Int at) {
    const engine::Vec2 size{1.28f, 1.28f};
    const engine::Vec3 world{size.x * static_cast<float>(at.x), -size.y * static_cast<float>(at.y), 0.0f};
    const engine::Vec3 screen = level().mainCamera->WorldToScreenPoint(world);
    engine::Input::Get().InjectTouchDown(0, {screen.x, screen.y});
    Step();
    engine::Input::Get().InjectTouchUp(0, {screen.x, screen.y});
    Step();
    eng.RunUntil([&] { return !Waiting(); }, 120);
    return eng.RunUntil([&] { return Waiting() || Finished(); }, 60 * 60);
  }
  void Step() { eng.Step(kFrame); }

  engine::Engine eng;
  LevelScene::Parts parts;
  int frames_ = 0;
};

std::vector<engine::Vec2Int> StartPoints(const LevelsType& record) {
  std::vector<engine::Vec2Int> found;
  if (const auto* settings = dynamic_cast<const LevelSettings*>(&record))
    for (const GridGameObjects& placed : settings->gridGameObjects)
      if (placed.kindOfGameObject == GridGameObjects::KindOfGameObject::StartPoint) found.push_back(placed.ObjectLocation);
  return found;
}

// The 30 × 30 board of a level record: cars of four colours on most cells, every car facing up so
// that nothing moves until the entering car arrives; a start point in the bottom row's middle
// whose column is free, so the entering car drives the whole board and out.
std::shared_ptr<LevelSettings> FullBoardLevel() {
  using Kind = GridGameObjects::KindOfGameObject;
  auto record = std::make_shared<LevelSettings>();
  record->numberOfColumns = kSize;
  record->numberOfRows = kSize;
  record->levelBackGrounds = {"Background_Zone1_A"};
  record->carsList = {NormalCarType::RedCar};
  record->carLimit = 50;
  record->numberOfObjectives = 1;
  record->levelObjective = Ulvren::LevelData::Objective::Ambulance;
  const Kind colours[] = {Kind::RedCar, Kind::BlueCar, Kind::GreenCar, Kind::YellowCar};
  engine::Random random(7);
  for (int x = 0; x < kSize; ++x)
    for (int y = 1; y < kSize; ++y) {
      if (x == kSize / 2) continue;
      GridGameObjects car;
      car.kindOfGameObject = colours[random.Range(0, 4)];
      car.ObjectLocation = {x, y};
      car.direction = static_cast<BoardDirection>(random.Range(0, 4));
      record->gridGameObjects.push_back(car);
    }
  GridGameObjects start;
  start.kindOfGameObject = Kind::StartPoint;
  start.ObjectLocation = {kSize / 2, kSize - 1};
  start.direction = BoardDirection::Top;
  record->gridGameObjects.push_back(start);
  return record;
}

// One frame of the engine with that board's level at rest (841 cars waiting for a tap): what the
// engine costs when nothing moves. Goal: below 0.25 ms.
void BM_EngineStepAtRest(benchmark::State& state) {
  engine::ScopedStorage storage;
  engine::ScopedLogCapture quiet;
  LevelRun run(FullBoardLevel());
  if (!run.RunUntilWaitingOrFinished(60 * 60) || !run.Waiting()) state.SkipWithError("the level never waited for a tap");
  run.eng.StepFrames(60);
  GoalRatio goal(0.25e-3);
  for (auto _ : state) run.Step();
  goal.Report(state);
  state.counters["objects"] = static_cast<double>(run.eng.objectCount());
}
BENCHMARK(BM_EngineStepAtRest)->Unit(benchmark::kMicrosecond);

void BM_TurnFromTapToRest(benchmark::State& state) {
  engine::ScopedStorage storage;
  engine::ScopedLogCapture quiet;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto run = std::make_unique<LevelRun>(FullBoardLevel());
      run->RunUntilWaitingOrFinished(60 * 60);
      const int before = run->eng.time().frameCount;
      state.ResumeTiming();
      run->Turn({kSize / 2, kSize - 1});
      frames = run->eng.time().frameCount - before;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_TurnFromTapToRest)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every shipped level with a file, played by tapping its start points in turn until it ends;
// prints simulated seconds over wall seconds.
void BM_ShippedLevels(benchmark::State& state) {
  engine::ScopedStorage storage;
  engine::ScopedLogCapture quiet;
  double simulated = 0;
  double wall = 0;
  int levels = 0;
  for (auto _ : state) {
    for (int index = 0; index < 30; ++index) {
      LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(index);
      if (!read.ok()) continue;
      const std::vector<engine::Vec2Int> starts = StartPoints(*read.record);
      if (starts.empty()) continue;
      LevelRun run(read.record, index);
      const auto began = std::chrono::steady_clock::now();
      const int firstFrame = run.eng.time().frameCount;
      run.RunUntilWaitingOrFinished(60 * 60);
      for (int tap = 0; tap < 60 && !run.Finished(); ++tap)
        if (!run.Turn(starts[static_cast<size_t>(tap) % starts.size()])) break;
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      simulated += (run.eng.time().frameCount - firstFrame) * static_cast<double>(LevelRun::kFrame);
      ++levels;
    }
  }
  state.counters["levels"] = levels;
  state.counters["simulated_s"] = simulated;
  state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_ShippedLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
