/*
 * Drives an Engine frame by frame and checks which lifecycle calls its components get, in what
 * order and in which frame. Recorder components write each call into a shared list that the
 * fixture owns, and the tests compare that list after creating, activating, destroying or
 * stepping. Further tests cover handles to destroyed objects, look-ups through the hierarchy and
 * the placement of a child under a moved, turned and scaled parent.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records every lifecycle call, with the frame it came in.
std::vector<std::string>* g_calls = nullptr;

// Each entry reads tag:call@frame, for instance "A:Start@1". The tag tells recorders apart where
// the object's name would not, as two of them may sit on one object.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "R") : tag_(std::move(tag)) {}
  // Runs inside Update, after the call is noted, so a test can add, destroy or throw in the middle
  // of a frame.
  std::function<void(Recorder&)> onUpdate;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    // Without a fixture's list in place the call is dropped rather than written through a null
    // pointer.
    if (g_calls) g_calls->push_back(tag_ + ":" + what + "@" + std::to_string(engine().time().frameCount));
  }
  std::string tag_;
};

class ObjectLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  // Runs before the members are destroyed, so a call made while the engine is torn down finds no
  // list to write to.
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
  Engine eng;
};

TEST_F(ObjectLifecycle, AwakeAndEnableRunInsideInstantiateAndStartBeforeFirstUpdate) {
  Object& o = eng.Instantiate([](Object& obj) {
    obj.SetName("car");
    obj.AddComponent<Recorder>("A");
    obj.AddComponent<Recorder>("B");
  });
  // Inside the call: each component's Awake then OnEnable, after the builder finished.
  EXPECT_EQ(calls, (std::vector<std::string>{"A:Awake@0", "A:OnEnable@0", "B:Awake@0", "B:OnEnable@0"}));
  EXPECT_EQ(o.name(), "car");
  calls.clear();
  // The frame count goes from 0 to 1 here, which is why the calls inside Instantiate carry @0 and
  // these carry @1. All Starts come before the first Update, and all Updates before the first
  // LateUpdate.
  eng.Step(1.0f / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:Start@1", "B:Start@1", "A:Update@1", "B:Update@1",
                                             "A:LateUpdate@1", "B:LateUpdate@1"}));
}

TEST_F(ObjectLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  Object& o = eng.CreateObject("host");
  auto& host = o.AddComponent<Recorder>("H");
  bool added = false;
  host.onUpdate = [&](Recorder& self) {
    // Without this guard the second frame would add another "N".
    if (added) return;
    added = true;
    self.gameObject().AddComponent<Recorder>("N");
  };
  eng.Step(1.0f / 60);
  eng.Step(1.0f / 60);
  // A missing entry gives the end position, so the comparisons below fail if the call that should
  // come first never happened.
  auto pos = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  EXPECT_LT(pos("N:Awake@1"), pos("N:OnEnable@1"));
  // Awake and OnEnable come at once in frame 1, but the new component must not be updated before
  // its Start in frame 2.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "N:Update@1"), 0);
  EXPECT_LT(pos("N:Start@2"), pos("N:Update@2"));
}

TEST_F(ObjectLifecycle, DestroyDuringUpdateTakesEffectAtEndOfFrameWithChildren) {
  Object& parent = eng.CreateObject("parent");
  parent.AddComponent<Recorder>("P");
  Object& child = eng.CreateObject("child", &parent);
  child.AddComponent<Recorder>("C");
  // Handles are kept because the references dangle once the step has freed both objects; a handle
  // can still be asked.
  ObjectHandle hp = parent.handle(), hc = child.handle();
  auto& killer = eng.CreateObject("killer").AddComponent<Recorder>("K");
  killer.onUpdate = [&](Recorder&) {
    if (Object* p = hp.Get()) {
      eng.Destroy(p);
      eng.Destroy(p);  // twice is harmless
      EXPECT_TRUE(hp.IsValid()) << "still there until the end of the frame";
    }
  };
  eng.Step(1.0f / 60);
  EXPECT_FALSE(hp.IsValid());
  EXPECT_FALSE(hc.IsValid());
  EXPECT_EQ(hp.Get(), nullptr);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "P:OnDestroy@1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "C:OnDestroy@1"), 1);
  // Disabled before destroyed.
  auto pos = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  EXPECT_LT(pos("C:OnDisable@1"), pos("C:OnDestroy@1"));
  // Only the killer is left: the child went with its parent, though Destroy was called for the
  // parent alone.
  EXPECT_EQ(eng.objectCount(), 1u);
  // Get answers null for a lost object, whereas the arrow operator throws.
  EXPECT_THROW(hp->name(), MissingReferenceError);
}

TEST_F(ObjectLifecycle, DeactivationDisablesChildrenAndActivationAwakensLateComponents) {
  Object& parent = eng.CreateObject("parent");
  Object& child = eng.CreateObject("child", &parent);
  parent.SetActive(false);
  child.AddComponent<Recorder>("C");  // on an inactive object: no Awake yet
  EXPECT_TRUE(calls.empty());
  // The component was added while the parent was off, so its Awake is still owed; it comes now,
  // followed by OnEnable, without waiting for a step.
  parent.SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"C:Awake@0", "C:OnEnable@0"}));
  calls.clear();
  parent.SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"C:OnDisable@0"}));
  EXPECT_FALSE(child.activeInHierarchy());
  // Switching the parent off changes only what the child inherits, not its own flag.
  EXPECT_TRUE(child.activeSelf());
}

TEST_F(ObjectLifecycle, ExceptionInUpdateIsLoggedWithObjectNameAndFrameGoesOn) {
  ScopedLogCapture log;
  auto& bad = eng.CreateObject("broken-car").AddComponent<Recorder>("X");
  bad.onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  // Created after the broken one, so its Update comes later in the same frame and shows that the
  // exception did not end the frame.
  eng.CreateObject("other").AddComponent<Recorder>("Y");
  eng.Step(1.0f / 60);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "broken-car"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "boom"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Y:Update@1"), calls.end());
}

TEST_F(ObjectLifecycle, ComponentLookupsAcrossHierarchy) {
  Object& root = eng.CreateObject("root");
  Object& mid = eng.CreateObject("mid", &root);
  Object& leaf = eng.CreateObject("leaf", &mid);
  auto& r = leaf.AddComponent<Recorder>("L");
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &r);
  // The search upwards begins with the object itself, so the leaf finds its own component.
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &r);
  EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(eng.FindObjectOfType<Recorder>(), &r);
  EXPECT_EQ(root.transform().Find("mid/leaf"), &leaf.transform());
  // The leaf's own flag stays on, but it is now inactive in the hierarchy, so the search passes
  // over it unless inactive objects are asked for.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &r);
}

TEST_F(ObjectLifecycle, DestroyingAComponentKeepsTheObject) {
  Object& o = eng.CreateObject("o");
  auto& rec = o.AddComponent<Recorder>("A");
  Handle<Recorder> h = MakeHandle(&rec);
  eng.Destroy(&rec);
  eng.Step(1.0f / 60);
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(o.handle().IsValid());
}

TEST(Transform, WorldPlacementComposesParentMoveRotationAndScale) {
  Engine eng;
  Object& parent = eng.CreateObject("p");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 1});
  parent.transform().SetLocalEulerAngles({0, 0, 90});
  Object& child = eng.CreateObject("c", &parent);
  child.transform().SetLocalPosition({1, 0, 0});
  // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0) and
  // then moved by 10 to (10, 2, 0). Another order of these steps would give another point.
  Vec3 w = child.transform().position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // Sets a world position, so the parent's placement has to be undone: the offset (-10, 0, 0)
  // turned back is (0, 10, 0), and halved it gives a local position of (0, 5, 0).
  child.transform().SetPosition({0, 0, 0});
  Vec3 back = child.transform().position();
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
  // Re-parenting keeps the world position by default.
  child.transform().SetParent(nullptr);
  EXPECT_NEAR(child.transform().localPosition().x, 0, 1e-4);
}

}  // namespace
