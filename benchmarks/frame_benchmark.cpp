// Cost of one frame of a busy scene: 2,000 objects with one updating component each,
// 1,000 running tweens and 1,000 waiting routines. Goal: well under 0.5 ms a frame.

#include "engine/core/Engine.h"
#include "engine/time/Tweens.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Component {
 protected:
  void Update() override { transform().Rotate(90.0f * engine().time().deltaTime); }
};

class Waiter : public engine::Component {
 public:
  engine::Routine Wait() {
    for (;;) co_await engine::WaitForSeconds(3600.0);
  }

 protected:
  void Start() override { StartRoutine([this] { return Wait(); }); }
};

void BM_BusyFrame(benchmark::State& state) {
  engine::Engine eng;
  for (int i = 0; i < 2000; ++i) {
    engine::Object& o = eng.CreateObject("car");
    o.AddComponent<Spinner>();
    if (i < 1000) o.AddComponent<Waiter>();
    if (i < 1000) engine::Tweens::MoveX(o, 100.0f, 3600.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  eng.Step(1.0f / 60);
  for (auto _ : state) eng.Step(1.0f / 60);
  state.counters["objects"] = static_cast<double>(eng.objectCount());
  state.counters["routines"] = static_cast<double>(eng.routines().runningCount());
  state.counters["tweens"] = static_cast<double>(eng.tweens().activeCount());
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
