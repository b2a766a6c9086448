// What keeps a frame's cost to what its objects use: only the components that have an Update,
// LateUpdate or FixedUpdate are called for it (and in creation order, as before), the active flag
// of the hierarchy is kept rather than walked, and the look-up of every component of a type keeps
// its list as components come and go.

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

void Note(const Component& c, const char* what) {
  if (g_calls) g_calls->push_back(c.name() + ":" + what);
}

class Updates : public Component {
 protected:
  void Update() override { Note(*this, "Update"); }
};
class Nothing : public Component {};
class LateOnly : public Component {
 protected:
  void LateUpdate() override { Note(*this, "LateUpdate"); }
};
class FixedOnly : public Component {
 protected:
  void FixedUpdate() override { Note(*this, "FixedUpdate"); }
};
// Its Update comes from the class it derives from.
class LateOverUpdates : public Updates {
 protected:
  void LateUpdate() override { Note(*this, "LateUpdate"); }
};

class FrameCalls : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> Frame(float seconds = 1.0f / 60) {
    calls.clear();
    eng.Step(seconds);
    return calls;
  }

  std::vector<std::string> calls;
  Engine eng;
};

TEST_F(FrameCalls, EachComponentIsCalledForWhatItHasInCreationOrderFrameAfterFrame) {
  eng.CreateObject("a").AddComponent<Updates>();
  eng.CreateObject("b").AddComponent<Nothing>();
  eng.CreateObject("c").AddComponent<LateOverUpdates>();
  eng.CreateObject("d").AddComponent<LateOnly>();
  Object& e = eng.CreateObject("e");
  e.AddComponent<Nothing>();
  e.AddComponent<Updates>();
  const std::vector<std::string> every = {"a:Update", "c:Update", "e:Update", "c:LateUpdate", "d:LateUpdate"};
  EXPECT_EQ(Frame(), every);
  EXPECT_EQ(Frame(), every) << "the components without a call dropped out; those with one stay";

  // Switched off and on, added later, destroyed: as ever.
  eng.Find("a")->GetComponent<Updates>()->SetEnabled(false);
  eng.CreateObject("f").AddComponent<LateOverUpdates>();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"c:Update", "e:Update", "f:Update", "c:LateUpdate", "d:LateUpdate",
                                               "f:LateUpdate"}));
  eng.Find("a")->GetComponent<Updates>()->SetEnabled(true);
  eng.Destroy(eng.Find("d"));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:Update", "c:Update", "e:Update", "f:Update", "c:LateUpdate",
                                               "d:LateUpdate", "f:LateUpdate"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:Update", "c:Update", "e:Update", "f:Update", "c:LateUpdate",
                                               "f:LateUpdate"}));
}

TEST_F(FrameCalls, FixedUpdatesComeAtTheFixedIntervalToThoseThatHaveThem) {
  eng.CreateObject("fixed").AddComponent<FixedOnly>();
  eng.CreateObject("plain").AddComponent<Updates>();
  eng.Step(0.001f);  // starts
  EXPECT_EQ(Frame(0.04f), (std::vector<std::string>{"fixed:FixedUpdate", "fixed:FixedUpdate", "plain:Update"}));
  EXPECT_EQ(Frame(0.04f), (std::vector<std::string>{"fixed:FixedUpdate", "fixed:FixedUpdate", "plain:Update"}));
}

// The kept flag against the definition (every object up the chain active), through a long seeded
// run of switches, moves and destructions.
TEST(ActiveInHierarchy, IsAlwaysWhatTheChainOfActiveFlagsSays) {
  Engine eng;
  Random random(41);
  std::vector<Object*> objects;
  for (int i = 0; i < 40; ++i)
    objects.push_back(&eng.CreateObject("o" + std::to_string(i), i > 0 && random.Range(0, 3) > 0
                                                                          ? objects[static_cast<size_t>(random.Range(0, i))]
                                                                          : nullptr));
  auto walked = [](const Object& o) {
    for (const Object* a = &o; a; a = a->parent())
      if (!a->activeSelf()) return false;
    return true;
  };
  int destroyed = 0;
  for (int step = 0; step < 2000; ++step) {
    Object& o = *objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))];
    switch (random.Range(0, 10)) {
      case 0: case 1: case 2: case 3: o.SetActive(!o.activeSelf()); break;
      case 4: case 5: case 6: {
        Object& other = *objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))];
        o.transform().SetParent(random.Range(0, 4) == 0 ? nullptr : &other.transform(), random.Range(0, 2) == 0);
        break;
      }
      case 7:
        o.transform().SetParent(nullptr);
        break;
      case 8:
        if (destroyed < 8 && random.Range(0, 20) == 0) {
          eng.Destroy(&o);
          ++destroyed;
        }
        break;
      default:
      {
        // The step frees what was destroyed (children with their parents): ask handles afterwards.
        std::vector<engine::ObjectHandle> held;
        for (Object* x : objects) held.push_back(x->handle());
        eng.Step(1.0f / 60);
        objects.clear();
        for (const engine::ObjectHandle& h : held)
          if (Object* x = h.Get(); x != nullptr && !x->isDestroyed()) objects.push_back(x);
      }
        if (objects.empty()) return;
        break;
    }
    for (Object* x : objects)
      ASSERT_EQ(x->activeInHierarchy(), walked(*x)) << x->name() << " after step " << step;
  }
}

TEST(FindObjectsOfType, KeepsCreationOrderOfObjectsThenComponentsAsComponentsComeAndGo) {
  Engine eng;
  Object& first = eng.CreateObject("first");
  first.AddComponent<Updates>();
  Object& second = eng.CreateObject("second");
  second.AddComponent<LateOverUpdates>();
  auto names = [&](bool includeInactive = false) {
    std::vector<std::string> out;
    for (Updates* u : eng.FindObjectsOfType<Updates>(includeInactive)) out.push_back(u->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second"})) << "the first look-up finds what is there";

  Object& third = eng.CreateObject("third", &second);
  third.AddComponent<Updates>();
  first.AddComponent<Updates>();  // later, but on the first object: it comes before the second's
  first.AddComponent<Nothing>();
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "first", "second", "third"}));

  second.SetActive(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "first"}));
  EXPECT_EQ(names(true), (std::vector<std::string>{"first", "first", "second", "third"}));
  second.SetActive(true);

  eng.Destroy(first.GetComponent<Updates>());
  eng.Step(1.0f / 60);
  EXPECT_EQ(names(), (std::vector<std::string>{"first", "second", "third"}));
  eng.Destroy(&second);
  eng.Step(1.0f / 60);
  EXPECT_EQ(names(), (std::vector<std::string>{"first"}));
  EXPECT_EQ(eng.FindObjectsOfType<Nothing>().size(), 1u);
}

}  // namespace
