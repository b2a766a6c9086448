// The quality benchmark: the scale for a measured frame rate, the first run's measurement, the
// saved scale applied by later runs, once per process.

#include "foundation/scene/GameSceneManager.h"
#include "foundation/startup/Benchmark.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class BenchmarkTest : public ::testing::Test {
 protected:
  BenchmarkTest() { NewProcess(); }
  ~BenchmarkTest() override {
    eng.reset();
    engine::Screen::Reset();
    GameSceneManager::set = false;
  }

  // What a new run of the game on a 1440 x 3040 phone starts from.
  void NewProcess() {
    eng.reset();
    GameSceneManager::set = false;
    engine::Screen::SetDevice(1440, 3040, 560);
    eng.emplace();
  }
  Benchmark& Make() {
    engine::Object& panel = eng->CreateObject("OptimizePanel");
    panel.SetActive(false);
    Benchmark& benchmark = eng->CreateObject("Benchmark").AddComponent<Benchmark>();
    benchmark.OptimizePanel = panel.handle();
    return benchmark;
  }
  engine::Resolution Resolution() const { return engine::Screen::currentResolution(); }

  engine::ScopedStorage storage;
  engine::ScopedLogCapture log;
  std::optional<engine::Engine> eng;
};

TEST_F(BenchmarkTest, TheScaleFollowsTheMeasuredRate) {
  struct Case {
    float rate;
    double scale;
  };
  for (Case c : {Case{0, 0.5}, Case{29, 0.5}, Case{30, 0.7}, Case{44, 0.7}, Case{45, 0.8}, Case{60, 0.8}})
    EXPECT_EQ(Benchmark::ScaleFor(c.rate), c.scale) << c.rate;
  EXPECT_EQ(Benchmark::ScaleFor(-2147483648.0f), 0.5);  // what a zero frame time samples
}

TEST_F(BenchmarkTest, TheFirstRunMeasuresForSixSecondsBehindTheNotice) {
  struct Case {
    float framesPerSecond;
    float scale;
  };
  for (Case c : {Case{20, 0.5f}, Case{40, 0.7f}, Case{60, 0.8f}}) {
    SCOPED_TRACE(c.framesPerSecond);
    engine::Storage::Save().DeleteKey(Benchmark::qualityKey);
    NewProcess();
    Benchmark& benchmark = Make();
    engine::ObjectHandle panel = benchmark.OptimizePanel;
    eng->StepSeconds(5.5, 1 / c.framesPerSecond);
    EXPECT_TRUE(panel->activeSelf());  // still measuring
    EXPECT_EQ(Resolution().width, 1440);
    eng->StepSeconds(1.0, 1 / c.framesPerSecond);
    EXPECT_FALSE(panel.IsValid());
    EXPECT_EQ(benchmark.res, c.scale);
    EXPECT_EQ(engine::Storage::Save().GetFloat(Benchmark::qualityKey).value, c.scale);
    EXPECT_EQ(Resolution().refreshRate, 60);
    EXPECT_TRUE(GameSceneManager::set);
  }
}

// 0.7 in double precision on the first run, the saved single-precision 0.7 later.
TEST_F(BenchmarkTest, A1440By3040PhoneAt40FramesPerSecond) {
  Make();
  eng->StepSeconds(7, 1 / 40.0f);
  EXPECT_EQ(Resolution(), (engine::Resolution{1007, 2128, 60}));

  NewProcess();
  Benchmark& later = Make();
  engine::ObjectHandle panel = later.OptimizePanel;
  engine::ObjectHandle object = later.gameObject().handle();
  eng->StepFrames(2);
  EXPECT_EQ(Resolution(), (engine::Resolution{1008, 2128, 60}));
  EXPECT_FALSE(panel.IsValid());
  EXPECT_FALSE(object.IsValid());

  // A second benchmark of the same process changes nothing.
  Benchmark& again = Make();
  eng->StepSeconds(7);
  EXPECT_EQ(Resolution(), (engine::Resolution{1008, 2128, 60}));
  EXPECT_FALSE(again.OptimizePanel->activeSelf());
  EXPECT_TRUE(again.gameObject().activeSelf());
}

}  // namespace
