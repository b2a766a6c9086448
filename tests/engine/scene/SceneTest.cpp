/*
 * Drives an engine through scene changes and checks which objects survive, when the change takes
 * place and what is reported. The fixture registers two scenes that each build one object carrying
 * a Marker, whose shared counter shows how many of them were destroyed. Plain loads, a load asked
 * for in the middle of a frame, a load in the background and a load of an unregistered name are
 * tried in turn.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Marker : public Component {
 public:
  // Static, so the count outlives each engine and test; SetUp sets it back to zero.
  static inline int destroyed = 0;

 protected:
  void OnDestroy() override { ++destroyed; }
};

class SceneFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    Marker::destroyed = 0;
    eng.RegisterScene("Loading", [](Engine& e) { e.CreateObject("loading-screen").AddComponent<Marker>(); });
    eng.RegisterScene("MainMenu", [](Engine& e) { e.CreateObject("menu").AddComponent<Marker>(); });
  }
  Engine eng;
};

TEST_F(SceneFlow, SceneChangeKeepsPersistentObjectsAndReplacesTheRest) {
  eng.LoadScene("Loading");
  EXPECT_EQ(eng.activeSceneName(), "Loading");
  Object& keeper = eng.CreateObject("audio");
  Object& keeperChild = eng.CreateObject("voice", &keeper);
  // Only the parent is handed over, yet the child must become persistent with it, or it would be
  // lost from under a surviving parent.
  eng.DontDestroyOnLoad(keeper);
  std::vector<std::string> loaded;
  // Connected after the first load, so the list holds MainMenu alone.
  eng.sceneLoaded().Connect([&](const std::string& n) { loaded.push_back(n); });

  eng.LoadScene("MainMenu");
  EXPECT_EQ(eng.activeSceneName(), "MainMenu");
  EXPECT_EQ(loaded, std::vector<std::string>{"MainMenu"});
  EXPECT_EQ(eng.Find("loading-screen"), nullptr);
  EXPECT_NE(eng.Find("menu"), nullptr);
  EXPECT_EQ(eng.Find("audio"), &keeper);
  EXPECT_TRUE(keeperChild.persistent());
  // The one destroyed Marker is the loading screen's; the menu's is still alive.
  EXPECT_EQ(Marker::destroyed, 1);
}

TEST_F(SceneFlow, LoadDuringAFrameHappensAtItsEnd) {
  eng.LoadScene("Loading");
  struct Switcher : Component {
    // The load is asked for by an object that the load itself removes, so it must wait until the
    // frame's updates are over.
    void Update() override { engine().LoadScene("MainMenu"); }
  };
  eng.CreateObject("switcher").AddComponent<Switcher>();
  eng.Step(1.0f / 60);
  EXPECT_EQ(eng.activeSceneName(), "MainMenu");
  EXPECT_EQ(eng.Find("switcher"), nullptr);
}

TEST_F(SceneFlow, AsyncLoadReportsProgressAndCompletesAfterObjectsExist) {
  eng.LoadScene("Loading");
  auto op = eng.LoadSceneAsync("MainMenu");
  bool menuExistedAtCompletion = false;
  op->OnCompleted([&] { menuExistedAtCompletion = eng.Find("menu") != nullptr; });
  EXPECT_FALSE(op->isDone());
  float last = op->progress();
  ASSERT_TRUE(eng.RunUntil([&] {
    // Progress may stand still between two checks but must not fall.
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    return op->isDone();
  }, 10));
  EXPECT_TRUE(menuExistedAtCompletion);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(SceneFlow, UnknownSceneIsLoggedAndNothingChanges) {
  ScopedLogCapture log;
  eng.LoadScene("Loading");
  EXPECT_FALSE(eng.LoadScene("Nowhere"));
  EXPECT_EQ(eng.activeSceneName(), "Loading");
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
