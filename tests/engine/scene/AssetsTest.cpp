/*
 * Covers the asset service: loading templates and sprites by key, instantiating templates, and
 * releasing what was handed out. A load returns a handle at once and completes in a later frame or
 * when waited for; the tests step the engine to move between those states. The fixture registers
 * one template and one sprite, and components inside the template record lifecycle calls in a list
 * that shows when objects come alive. Captured log output tells failures, refused releases and
 * quiet ones apart.
 */
#include "engine/scene/Assets.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

// Writes its lifecycle calls to a shared list.
class Probe : public Component {
 public:
  // Keeps a plain pointer, so the list has to outlive each call the probe makes.
  explicit Probe(std::vector<std::string>* events) : events_(events) {}

 protected:
  void Awake() override { events_->push_back("Awake " + name()); }
  void OnEnable() override { events_->push_back("OnEnable " + name()); }
  void Start() override { events_->push_back("Start " + name()); }

 private:
  std::vector<std::string>* events_;
};

class AssetsTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so the template may capture this although events is
  // declared after the engine. The lambda runs once per instantiation and builds the objects anew.
  AssetsTest() {
    // A car with a wheel below it, laid out locally.
    assets().RegisterTemplate("Car", [this](Object& o) {
      o.transform().SetLocalPosition({1, 2, 0});
      o.AddComponent<Probe>(&events);
      // Parented before it is laid out, so that its position is relative to the car.
      Object& wheel = engine.CreateObject("Wheel", &o);
      wheel.transform().SetLocalPosition({0, -1, 0});
      wheel.AddComponent<Probe>(&events);
    });
    // At 32 pixels per unit, 64 x 32 pixels make a sprite of 2 x 1 units.
    assets().RegisterSprite("Coin", Sprite{"coin", {64, 32}, {0.5f, 0}, 32});
  }

  Assets& assets() { return engine.assets(); }

  // Declared before the engine, so it is built first and also captures what the engine logs while
  // being destroyed. The event list goes before the engine does, which works because Probe records
  // nothing on disable or destroy; a hook added there would write to a dead list.
  ScopedLogCapture log;
  Engine engine;
  std::vector<std::string> events;
};

TEST_F(AssetsTest, LoadCompletesInTheAssetPhaseOfALaterFrameOnce) {
  int completions = 0;
  auto car = assets().LoadAsync<ObjectTemplate>("Car", [&](const AssetHandle<ObjectTemplate>& h) {
    ++completions;
    EXPECT_EQ(h.status(), AssetStatus::Succeeded);
  });
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(car.isDone());
  // A pending load has no status and no result yet, but its handle is already valid.
  EXPECT_EQ(car.status(), AssetStatus::None);
  EXPECT_EQ(car.Result(), nullptr);
  EXPECT_TRUE(car.IsValid());

  engine.Step(1.0f / 60);
  EXPECT_EQ(completions, 1);
  ASSERT_NE(car.Result(), nullptr);
  EXPECT_EQ(car.Result()->key, "Car");
  engine.StepFrames(3);
  EXPECT_EQ(completions, 1);

  // A load started inside a frame, before the asset phase, still waits for the next frame; and
  // the number of frames is a setting.
  for (int frames : {1, 3}) {
    assets().SetLoadFrames(frames);
    long started = -1, completed = -1;
    // The hook runs each frame, and the check on started lets it begin just one load. Both lambdas
    // refer to variables of this loop pass, so five frames are stepped, enough for the longest
    // wait of three, and the hook is removed before they go out of scope.
    int hook = engine.AddHook(FramePhase::Input, [&] {
      if (started >= 0) return;
      started = engine.time().frameCount;
      assets().LoadAsync<Sprite>("Coin", [&](const AssetHandle<Sprite>&) { completed = engine.time().frameCount; });
    });
    engine.StepFrames(5);
    engine.RemoveHook(hook);
    EXPECT_EQ(completed - started, frames);
  }
}

TEST_F(AssetsTest, WaitForCompletionCompletesAtOnce) {
  int completions = 0;
  auto coin = assets().LoadAsync<Sprite>("Coin", [&](const AssetHandle<Sprite>&) { ++completions; });
  const Sprite* sprite = coin.WaitForCompletion();
  EXPECT_EQ(completions, 1);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "coin");
  EXPECT_EQ(sprite->worldSize(), (Vec2{2, 1}));
  EXPECT_EQ(sprite->pivot, (Vec2{0.5f, 0}));

  // Waiting again on a finished load returns without running the callback a second time.
  coin.WaitForCompletion();
  engine.StepFrames(2);
  EXPECT_EQ(completions, 1);

  // A callback added after completion runs at once.
  coin.OnCompleted([&](const AssetHandle<Sprite>&) { ++completions; });
  EXPECT_EQ(completions, 2);
}

TEST_F(AssetsTest, UnknownKeyFailsWithAnErrorNamingIt) {
  // "Car" is registered, but as a template. Asking for it as a sprite must fail, as keys are
  // looked up per asset type.
  std::vector<AsyncLoad> handles{assets().LoadAsync<ObjectTemplate>("Truck"), assets().LoadAsync<Sprite>("Car"),
                                 assets().InstantiateAsync("Bus")};
  // The failure is reported when the load completes, not when it is requested.
  EXPECT_FALSE(log->Contains(LogLevel::Error, "Truck"));
  engine.Step(1.0f / 60);
  for (const auto& h : handles) EXPECT_EQ(h.status(), AssetStatus::Failed) << h.key();
  EXPECT_TRUE(log->Contains(LogLevel::Error, "'Truck'"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "sprite 'Car'"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "'Bus'"));

  // The direct form has no later frame to report in, so it logs at once and returns null.
  EXPECT_EQ(assets().Instantiate("Van"), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "'Van'"));
  EXPECT_EQ(assets().liveInstanceCount(), 0u);

  // An instantiation whose parent went before it completed fails rather than landing at the root.
  assets().SetLoadFrames(2);
  Object& parent = engine.CreateObject("Board");
  auto orphan = assets().InstantiateAsync("Car", &parent);
  // Destroyed while the load still has frames to wait, so the parent is gone by the time the car
  // would be built.
  engine.Destroy(&parent);
  engine.StepFrames(2);
  EXPECT_EQ(orphan.status(), AssetStatus::Failed);
  EXPECT_EQ(assets().liveInstanceCount(), 0u);
}

TEST_F(AssetsTest, InstantiateRunsAwakeAndEnableInsideAndKeepsLocalLayout) {
  Object& board = engine.CreateObject("Board");
  board.transform().SetLocalPosition({10, 0, 0});
  board.transform().SetLocalScale({2, 2, 1});

  Object* car = assets().Instantiate("Car", &board);
  ASSERT_NE(car, nullptr);
  // The car is awake and enabled before its wheel exists, because the template adds the car's
  // probe first and creates the wheel afterwards.
  EXPECT_EQ(events, (std::vector<std::string>{"Awake Car", "OnEnable Car", "Awake Wheel", "OnEnable Wheel"}));
  EXPECT_EQ(car->parent(), &board);
  EXPECT_EQ(car->transform().localPosition(), (Vec3{1, 2, 0}));
  // The template's local (1, 2) is scaled by the board's 2 and moved by its 10: x = 10 + 2 = 12, y
  // = 4. The wheel's local -1 becomes 2 units down, so it is at y = 2.
  EXPECT_EQ(car->transform().position(), (Vec3{12, 4, 0}));
  EXPECT_EQ(car->transform().Find("Wheel")->position(), (Vec3{12, 2, 0}));

  // Asynchronously: the object is whole, awake and enabled when the completion hears of it.
  events.clear();
  ObjectHandle made;
  auto async = assets().InstantiateAsync("Car", &board, [&](const AssetHandle<Object>& h) {
    made = h.instance();
    EXPECT_EQ(events.size(), 4u);
  });
  // Nothing of the template is built before completion.
  EXPECT_TRUE(events.empty());
  Object* second = async.WaitForCompletion();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(made.Get(), second);
  EXPECT_EQ(second->transform().localPosition(), (Vec3{1, 2, 0}));

  // From a loaded template too; Start comes with the next frame.
  auto loaded = assets().LoadAsync<ObjectTemplate>("Car");
  loaded.WaitForCompletion();
  events.clear();
  ASSERT_NE(assets().Instantiate(loaded), nullptr);
  // Four again: Awake and OnEnable for car and wheel, with no Start yet.
  EXPECT_EQ(events.size(), 4u);
  engine.Step(1.0f / 60);
  // No frame was stepped earlier in this test, so the three cars made so far all start in this
  // one.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Start Car"), 3);
}

TEST_F(AssetsTest, ReleasingTwiceIsHarmlessAndCountsReturnToZero) {
  int completions = 0;
  auto car = assets().LoadAsync<ObjectTemplate>("Car");
  auto coin = assets().LoadAsync<Sprite>("Coin");
  auto cancelled = assets().LoadAsync<Sprite>("Coin", [&](const AssetHandle<Sprite>&) { ++completions; });
  auto asyncCar = assets().InstantiateAsync("Car");
  Object* direct = assets().Instantiate("Car");
  // Four asynchronous requests hold handles. The direct instance has none and is counted among
  // instances only, while the asynchronous car is not an instance until it completes.
  EXPECT_EQ(assets().liveHandleCount(), 4u);
  EXPECT_EQ(assets().liveHandleCount("Coin"), 2u);
  EXPECT_EQ(assets().liveInstanceCount("Car"), 1u);

  // Releasing a pending load cancels it.
  EXPECT_TRUE(assets().Release(cancelled));
  engine.Step(1.0f / 60);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(cancelled.isDone());
  EXPECT_EQ(assets().liveInstanceCount("Car"), 2u);
  // Counted before the releases, with both cars and their wheels in the world.
  const size_t objects = engine.objectCount();

  EXPECT_TRUE(assets().Release(car));
  EXPECT_TRUE(assets().Release(coin));
  EXPECT_TRUE(assets().Release(asyncCar));  // takes its object with it
  EXPECT_TRUE(assets().ReleaseInstance(direct));
  EXPECT_FALSE(car.IsValid());
  EXPECT_EQ(car.Result(), nullptr);
  EXPECT_EQ(assets().liveHandleCount(), 0u);
  EXPECT_EQ(assets().liveInstanceCount(), 0u);
  EXPECT_EQ(assets().pendingCount(), 0u);

  // Second releases, an empty handle and an object the service did not make: warnings only.
  log.sink().Clear();
  EXPECT_FALSE(assets().Release(car));
  EXPECT_FALSE(assets().Release(cancelled));
  EXPECT_FALSE(assets().Release(AsyncLoad{}));
  EXPECT_FALSE(assets().ReleaseInstance(direct));
  EXPECT_FALSE(assets().ReleaseInstance(&engine.CreateObject("Stranger")));
  // One warning for each of the five refused releases above.
  EXPECT_EQ(log->Count(LogLevel::Warning), 5u);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);

  // The count is read after a frame, so that the destroyed objects have been removed.
  engine.Step(1.0f / 60);
  EXPECT_EQ(engine.objectCount(), objects - 4 + 1);  // two cars with their wheels went, the stranger came
  EXPECT_FALSE(assets().ReleaseInstance(asyncCar.instance()));
}

TEST_F(AssetsTest, InstancesDestroyedElsewhereAreNotCounted) {
  engine.RegisterScene("Menu", [](Engine&) {});
  engine.RegisterScene("Level", [](Engine&) {});
  // A scene is loaded first so that the cars belong to it and go when the next one replaces it.
  engine.LoadScene("Menu");

  Object* direct = assets().Instantiate("Car");
  auto async = assets().InstantiateAsync("Car");
  Object* destroyed = assets().Instantiate("Car");
  async.WaitForCompletion();
  EXPECT_EQ(assets().liveInstanceCount("Car"), 3u);

  engine.Destroy(destroyed);
  // The destroyed car leaves the instance count although it was never released.
  engine.Step(1.0f / 60);
  EXPECT_EQ(assets().liveInstanceCount("Car"), 2u);

  engine.LoadScene("Level");
  // No step in between: loading the scene clears both counts at once.
  EXPECT_EQ(assets().liveInstanceCount(), 0u);
  EXPECT_EQ(assets().liveHandleCount(), 0u);

  // The handle went with its object: releasing it afterwards is quiet; the objects are unknown.
  log.sink().Clear();
  EXPECT_FALSE(assets().Release(async));
  EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
  EXPECT_FALSE(assets().ReleaseInstance(direct));
  engine.Step(1.0f / 60);
  EXPECT_EQ(assets().liveInstanceCount(), 0u);
}

}  // namespace
}  // namespace engine
