// What happens when callbacks change the hierarchy, the scene or the frame hooks while the engine
// is in the middle of destroying, building or running them. Run under ASan, a fault here is a
// use-after-free, not just a wrong answer.

#include "engine/core/Engine.h"
#include "engine/core/FrameHook.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// A component whose callbacks run what a test gives it.
class Scripted : public Component {
 public:
  std::function<void(Scripted&)> onAwake, onEnable, onDisable, onDestroy;
  int enables = 0, disables = 0, destroys = 0;

 protected:
  void Awake() override {
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override {
    ++enables;
    if (onEnable) onEnable(*this);
  }
  void OnDisable() override {
    ++disables;
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    ++destroys;
    if (onDestroy) onDestroy(*this);
  }
};

struct Effect : Component {};

class EngineLifetime : public ::testing::Test {
 protected:
  ScopedLogCapture log;
  Engine eng;
};

// ---------------------------------------------------------------- hierarchy under destruction

TEST_F(EngineLifetime, ChildMovedToALiveObjectWhileItsParentIsDestroyedEscapes) {
  // Both moments a game detaches an effect so that it can finish: when its parent is disabled,
  // and when its parent is destroyed.
  for (bool inOnDestroy : {false, true}) {
    Object& keeper = eng.CreateObject("keeper");
    Object& parent = eng.CreateObject("car");
    Object& smoke = eng.CreateObject("smoke", &parent);
    Scripted& effect = smoke.AddComponent<Scripted>();
    Scripted& car = parent.AddComponent<Scripted>();
    auto detach = [&](Scripted&) { smoke.transform().SetParent(&keeper.transform()); };
    (inOnDestroy ? car.onDestroy : car.onDisable) = detach;
    ObjectHandle smokeHandle = smoke.handle();

    eng.Destroy(&parent);
    eng.Step(kFrame);
    eng.Step(kFrame);  // past the next destruction point too

    ASSERT_TRUE(smokeHandle.IsValid()) << "in OnDestroy: " << inOnDestroy;
    EXPECT_EQ(smoke.parent(), &keeper);
    EXPECT_EQ(keeper.GetComponentInChildren<Scripted>(), &effect);
    EXPECT_EQ(effect.destroys, 0);
    EXPECT_EQ(effect.enables, effect.disables + 1);  // enabled again once rescued
    EXPECT_TRUE(effect.isActiveAndEnabled());
    int destroyedLater = 0;
    effect.onDestroy = [&](Scripted&) { ++destroyedLater; };
    eng.Destroy(&keeper);
    eng.Step(kFrame);
    EXPECT_FALSE(smokeHandle.IsValid());
    EXPECT_EQ(destroyedLater, 1);  // and then it goes with its new parent
  }
}

TEST_F(EngineLifetime, NothingJoinsAHierarchyThatIsBeingDestroyed) {
  Object& keeper = eng.CreateObject("keeper");
  Object& parent = eng.CreateObject("car");
  Object& child = eng.CreateObject("wheel", &parent);
  Scripted& wheel = child.AddComponent<Scripted>();
  Scripted& car = parent.AddComponent<Scripted>();
  ObjectHandle made, instantiated, moved;
  Effect* lateEffect = nullptr;
  bool lateEffectAwake = true;
  car.onDestroy = [&](Scripted&) {
    made = eng.CreateObject("spark", &parent).handle();
    instantiated = eng.Instantiate([](Object& o) { o.SetName("flash"); }, &parent).handle();
    Object& stray = eng.CreateObject("stray");
    moved = stray.handle();
    stray.transform().SetParent(&parent.transform());
  };
  wheel.onDestroy = [&](Scripted& self) {
    // A child adding to its parent, which is already destroyed by now.
    Object* p = self.gameObject().parent();
    lateEffect = &p->AddComponent<Effect>();
    lateEffectAwake = lateEffect->isActiveAndEnabled();
  };
  size_t before = eng.objectCount();

  eng.Destroy(&parent);
  eng.Step(kFrame);
  eng.Step(kFrame);

  EXPECT_FALSE(made.IsValid());          // made under it: went with it
  EXPECT_FALSE(instantiated.IsValid());  // the same from a template
  ASSERT_TRUE(moved.IsValid());          // an object moved under it was refused, and stays
  EXPECT_EQ(moved->parent(), nullptr);
  EXPECT_FALSE(lateEffectAwake);
  EXPECT_EQ(eng.objectCount(), before - 2 + 1);  // car and wheel gone, the stray stays
  EXPECT_TRUE(eng.FindObjectsOfType<Effect>(true).empty());
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "being destroyed"));
  (void)keeper;
}

TEST_F(EngineLifetime, AnObjectBeingDestroyedCannotMoveAway) {
  Object& keeper = eng.CreateObject("keeper");
  Object& parent = eng.CreateObject("car");
  Scripted& car = parent.AddComponent<Scripted>();
  car.onDestroy = [&](Scripted& self) { self.transform().SetParent(&keeper.transform()); };
  eng.Destroy(&parent);
  eng.Step(kFrame);
  eng.Step(kFrame);
  EXPECT_EQ(keeper.transform().childCount(), 0);
  EXPECT_EQ(eng.Find("car"), nullptr);
}

// ---------------------------------------------------------------- scene changes

TEST_F(EngineLifetime, SceneChangeAskedForWhileABuildWakesItsObjectsWaitsForTheBuildToEnd) {
  std::vector<std::string> loaded;
  eng.sceneLoaded().Connect([&](const std::string& n) { loaded.push_back(n); });
  eng.RegisterScene("Menu", [](Engine& e) { e.CreateObject("menu").AddComponent<Scripted>(); });
  eng.RegisterScene("Loading", [](Engine& e) {
    // The first object's Awake asks for the menu; the build still has three more to wake.
    for (int i = 0; i < 4; ++i) {
      Scripted& s = e.CreateObject("loading-" + std::to_string(i)).AddComponent<Scripted>();
      if (i == 0) s.onAwake = [&e](Scripted&) { e.LoadScene("Menu"); };
    }
  });

  ASSERT_TRUE(eng.LoadScene("Loading"));  // outside a frame

  EXPECT_EQ(loaded, (std::vector<std::string>{"Loading", "Menu"}));
  EXPECT_EQ(eng.activeSceneName(), "Menu");
  EXPECT_NE(eng.Find("menu"), nullptr);
  EXPECT_EQ(eng.Find("loading-3"), nullptr);
  eng.Step(kFrame);
}

// Its Awake asks for the menu at once.
struct MenuLoader : Component {
  void Awake() override { engine().LoadScene("Menu"); }
};

TEST_F(EngineLifetime, SceneChangeAskedForWhileAComponentWakesKeepsTheAnswerReadable) {
  eng.RegisterScene("Menu", [](Engine& e) { e.CreateObject("menu"); });
  eng.RegisterScene("Boot", [](Engine& e) { e.CreateObject("boot"); });
  eng.LoadScene("Boot");
  // Added, and made from a template, outside a frame: the scene change that the Awake asks for
  // destroys what was just made, yet the answer can still be read until the next destruction
  // point.
  MenuLoader& added = eng.Find("boot")->AddComponent<MenuLoader>();
  EXPECT_EQ(eng.activeSceneName(), "Menu");
  EXPECT_TRUE(added.isDestroyed());
  EXPECT_EQ(added.name(), "boot");

  Object& made = eng.Instantiate([](Object& obj) {
    obj.SetName("launcher");
    obj.AddComponent<MenuLoader>();
  });
  EXPECT_EQ(made.name(), "launcher");
  EXPECT_TRUE(made.isDestroyed());
  eng.Step(kFrame);
  EXPECT_NE(eng.Find("menu"), nullptr);
  EXPECT_EQ(eng.objectCount(), 1u);
}

TEST_F(EngineLifetime, ObjectMadeWhileASceneUnloadsGoesWithIt) {
  eng.RegisterScene("Game", [](Engine& e) {
    Scripted& board = e.CreateObject("board").AddComponent<Scripted>();
    board.onDestroy = [&e](Scripted&) { e.CreateObject("farewell-effect"); };
  });
  eng.RegisterScene("Menu", [](Engine& e) { e.CreateObject("menu"); });
  eng.LoadScene("Game");
  eng.LoadScene("Menu");
  eng.Step(kFrame);
  EXPECT_EQ(eng.Find("farewell-effect"), nullptr);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "farewell-effect"));
  for (Object* root : eng.rootObjects()) EXPECT_EQ(root->name(), "menu");
}

// ---------------------------------------------------------------- frame hooks

TEST_F(EngineLifetime, HookRemovedDuringThePassIsNotRun) {
  std::vector<std::string> ran;
  int second = 0;
  eng.AddHook(FramePhase::Input, [&] {
    ran.push_back("first");
    eng.RemoveHook(second);
  });
  second = eng.AddHook(FramePhase::Input, [&] { ran.push_back("second"); });
  int self = 0;
  self = eng.AddHook(FramePhase::Input, [&] {
    ran.push_back("self");
    eng.RemoveHook(self);  // a hook removing itself while it runs
    eng.AddHook(FramePhase::Input, [&] { ran.push_back("added"); });
  });
  eng.Step(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "self"}));
  eng.Step(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "self", "first", "added"}));
}

TEST(FrameHookLifetime, AHookThatOutlivesItsEngineLeavesALaterEnginesHooksAlone) {
  std::optional<Engine> engine;
  engine.emplace();
  std::optional<FrameHook> stale;
  stale.emplace(FramePhase::Input, [] {});
  EXPECT_TRUE(stale->attached());
  engine.reset();
  // The next engine is built at the same address, and its hook may get the same id.
  engine.emplace();
  int runs = 0;
  FrameHook live(FramePhase::Input, [&] { ++runs; });
  EXPECT_FALSE(stale->attached());
  stale.reset();
  engine->Step(kFrame);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(live.attached());
}

// ---------------------------------------------------------------- handles and routines

TEST_F(EngineLifetime, HandleEqualityIsIdentityAliveOrNot) {
  Object& a = eng.CreateObject("a");
  ObjectHandle h = a.handle(), same = a.handle(), empty;
  eng.Destroy(&a);
  eng.Step(kFrame);
  ASSERT_FALSE(h.IsValid());
  // A destroyed target's handle still names it: it equals its twin, not an empty handle, and
  // comparing with nullptr is the same question as comparing with an empty handle.
  EXPECT_TRUE(h == same);
  EXPECT_FALSE(h == ObjectHandle());
  EXPECT_EQ(h == nullptr, h == ObjectHandle());
  EXPECT_TRUE(empty == nullptr);
  EXPECT_EQ(empty == nullptr, empty == ObjectHandle());
}

template <class C>
concept StartsMadeRoutines = requires(C& c, Routine r) { c.StartRoutine(std::move(r)); };
static_assert(!StartsMadeRoutines<Component>, "a routine already made must not be startable");
static_assert(!StartsMadeRoutines<Engine>, "a routine already made must not be startable");

}  // namespace
