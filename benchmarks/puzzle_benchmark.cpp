// Cost of the turn loop's board work on the largest board, 30 × 30 cells with a car on most of
// them: one sweep step (one direction, every line marked) and one match pass (every line scanned
// for colour runs). Goals on a development machine: a sweep step under 20 µs with no allocation,
// a match pass under 50 µs. "allocs" is the number of heap allocations per iteration.

#include "puzzle/board/BoardState.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/MovementCheckState.h"
#include "puzzle/states/ProcessState.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"

#include "engine/Engine.h"
#include "engine/Random.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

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
  for (auto _ : state) {
    MovementCheckState::ScanDirection(b.level->board, directions[i++ & 3]);
    benchmark::ClobberMemory();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SweepStep)->Unit(benchmark::kMicrosecond);

void BM_MatchPass(benchmark::State& state) {
  FullBoard b;
  const long before = gAllocations.load();
  for (auto _ : state) {
    b.MarkAll();
    b.level->verticalList.clear();
    b.level->horizontalList.clear();
    ProcessState::ColorMatchCheck(*b.level);
    benchmark::DoNotOptimize(b.level->verticalList.size());
  }
  state.counters["runs"] = static_cast<double>(b.level->verticalList.size() + b.level->horizontalList.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
