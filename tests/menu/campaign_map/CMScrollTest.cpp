// The map's view: one-finger drags within the limits, the glide after a release, scroll
// blockers, the glide or jump to a requested button, and the tiles whose buttons are on.

#include "menu/MenuFixture.h"

#include "menu/campaign_map/CMScroll.h"
#include "menu/campaign_map/CampaignMapScroll.h"
#include "menu/scene/MenuWidgets.h"

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <limits>

namespace {

using menutest::MenuTest;
using engine::Vec2;

class MapScrollTest : public MenuTest {
 protected:
  MapScrollTest() { scenes->levelSettings.resize(60); }

  void OpenMap() {
    EnterMenu();
    EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
    eng->StepFrames(2);
  }
  CMScroll* scroll() const {
    engine::Object* root = eng->Find("Root");
    return root != nullptr ? root->GetComponent<CMScroll>() : nullptr;
  }
  CampaignMapScroll* tiles() const {
    engine::Object* root = eng->Find("Root");
    return root != nullptr ? root->GetComponent<CampaignMapScroll>() : nullptr;
  }
  float y() const { return scroll()->TargetY(); }
  void Frame() { eng->StepFrames(1); }

  // Finger 0 goes down at `from`, moves by `step` for `frames` frames and, unless told, comes up.
  void Drag(Vec2 from, Vec2 step, int frames, bool release = true) {
    engine::Input& in = engine::Input::Get();
    in.InjectTouchDown(0, from);
    Frame();
    Vec2 p = from;
    for (int i = 0; i < frames; ++i) {
      p += step;
      in.InjectTouchMove(0, p);
      Frame();
    }
    if (!release) return;
    in.InjectTouchUp(0, p);
    Frame();
  }
  // A map point at `mapY` units, as a button there would be.
  engine::Object& Mark(float mapY) {
    return MenuWidgets::Place(*eng, "Mark", *scroll()->content.Get(), {540, mapY * CMScroll::pixelsPerUnit, 0, 0});
  }

  static constexpr Vec2 kFree{100, 900};  // a point of the map between buttons
};

TEST_F(MapScrollTest, TheLimitsKeepTheViewHalfAScreenInsideTheBorders) {
  OpenMap();
  CMScroll& s = *scroll();
  EXPECT_NEAR(s.HalfView(), 9.6f, 1e-4);
  EXPECT_NEAR(s.bottomLimit, s.MapPointOf(*s.brCameraBorder.Get()).y + 9.6f, 1e-4);
  EXPECT_NEAR(s.topLimit, s.MapPointOf(*s.trCameraBorder.Get()).y + 1 - 9.6f, 1e-4);
  // A view at the bottom shows the content from its bottom edge.
  s.SetTargetY(s.bottomLimit);
  Frame();
  EXPECT_NEAR(engine::RectTransform::Of(*s.content.Get()).anchoredPosition().y, 0, 1e-2);
}

TEST_F(MapScrollTest, ADragMovesTheTouchedPointWithTheFingerAndAReleaseGlidesEasingOutWithinTheLimits) {
  OpenMap();
  scroll()->SetTargetY(40);
  // The finger goes down the screen by 20 pixels a frame: the view goes up the map by 0.2.
  Drag(kFree, {0, -20}, 10, false);
  EXPECT_NEAR(y(), 42, 1e-3);
  EXPECT_FALSE(scroll()->_underInertia);
  engine::Input::Get().InjectTouchUp(0, kFree + Vec2{0, -200});
  Frame();
  EXPECT_TRUE(scroll()->_underInertia);
  std::vector<float> steps;
  float last = y();
  for (int i = 0; i < 150; ++i) {
    Frame();
    steps.push_back(y() - last);
    last = y();
  }
  EXPECT_FALSE(scroll()->_underInertia);
  EXPECT_GT(y(), 42.2f);
  EXPECT_LT(y(), 42 + 0.2f * 20);
  // Each step is no longer than the one before, and the glide ends within its 2 s.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-6f) << i;
  EXPECT_NEAR(steps.back(), 0, 1e-6);
  // Near the top a hard drag and its glide stop at the limit.
  scroll()->SetTargetY(scroll()->topLimit - 0.5f);
  Drag(kFree, {0, -60}, 8);
  eng->StepFrames(150);
  EXPECT_FLOAT_EQ(y(), scroll()->topLimit);
  scroll()->SetTargetY(scroll()->bottomLimit + 0.5f);
  Drag({100, 300}, {0, 60}, 8);
  eng->StepFrames(150);
  EXPECT_FLOAT_EQ(y(), scroll()->bottomLimit);
}

TEST_F(MapScrollTest, ATapDoesNotGlide) {
  OpenMap();
  scroll()->SetTargetY(40);
  engine::Input::Get().InjectTap(0, kFree);
  eng->StepFrames(30);
  EXPECT_FLOAT_EQ(y(), 40);
  EXPECT_FALSE(scroll()->_underInertia);
}

TEST_F(MapScrollTest, ANewTouchGlidesByItsOwnFirstStepNotByTheWayFromTheLastDrag) {
  OpenMap();
  scroll()->SetTargetY(40);
  Drag(kFree, {0, -30}, 10);
  eng->StepFrames(150);  // the first glide is over, far from where that drag ended
  const float before = y();
  Drag(kFree, {0, -10}, 1, false);
  EXPECT_NEAR(scroll()->_velocity.y, 0.1f, 1e-4);
  engine::Input::Get().InjectTouchUp(0, kFree + Vec2{0, -10});
  eng->StepFrames(150);
  // One frame of 0.1 gliding out: a few units at most, never a fling to the limit.
  EXPECT_LT(y() - before, 0.1f * 40);
  EXPECT_LT(y(), scroll()->topLimit);
}

TEST_F(MapScrollTest, ABlockerStopsAGlideAndDragsUntilEveryCopyOfItIsRemoved) {
  OpenMap();
  scroll()->SetTargetY(40);
  Drag(kFree, {0, -30}, 10);
  eng->StepFrames(5);
  ASSERT_TRUE(scroll()->_underInertia);
  EventBroker::CallAddToScrollBlockers(121);
  EventBroker::CallAddToScrollBlockers(121);
  Frame();
  EXPECT_FALSE(scroll()->_underInertia);
  const float stopped = y();
  eng->StepFrames(30);
  EXPECT_FLOAT_EQ(y(), stopped);
  Drag(kFree, {0, -30}, 5);
  EXPECT_FLOAT_EQ(y(), stopped);
  EventBroker::CallRemoveFromScrollBlockers(999);  // never added: nothing changes
  EventBroker::CallRemoveFromScrollBlockers(121);
  Drag(kFree, {0, -30}, 5);
  EXPECT_FLOAT_EQ(y(), stopped);
  EventBroker::CallRemoveFromScrollBlockers(121);
  EXPECT_TRUE(scroll()->scrollBlockers.empty());
  Drag(kFree, {0, -30}, 5);
  EXPECT_GT(y(), stopped);
}

TEST_F(MapScrollTest, TwoFingersAndAClosedMapNeverDrag) {
  OpenMap();
  scroll()->SetTargetY(40);
  engine::Input& in = engine::Input::Get();
  in.InjectTouchDown(0, kFree);
  in.InjectTouchDown(1, {300, 900});
  Frame();
  for (int i = 1; i <= 5; ++i) {
    in.InjectTouchMove(0, kFree + Vec2{0, -30.0f * i});
    in.InjectTouchMove(1, Vec2{300, 900} + Vec2{0, -30.0f * i});
    Frame();
  }
  in.InjectTouchUp(0, kFree);
  in.InjectTouchUp(1, kFree);
  eng->StepFrames(30);
  EXPECT_FLOAT_EQ(y(), 40);
  // The garage tab lies over the map and blocks it.
  EventBroker::CallOnOpenTab(Ulvren::Tabs::Garage, nullptr, false);
  eng->StepFrames(60);
  Drag(kFree, {0, -30}, 5);
  EXPECT_FLOAT_EQ(y(), 40);
}

TEST_F(MapScrollTest, ARequestedButtonIsGlidedToWhenNearAndJumpedToWhenFarOrWithoutASavedHeight) {
  OpenMap();
  CMScroll& s = *scroll();
  s.bottomLimit = 0;  // both heights below lie inside the limits
  engine::Object& far = Mark(20);
  engine::Object& near = Mark(8);
  engine::SaveFile& save = engine::Storage::Save();

  save.SetFloat(CMScroll::cameraTargetKey, 3);
  EventBroker::CallReturnButtonRect(far.handle());
  EXPECT_NEAR(y(), 20, 1e-3);  // 17 away: no glide
  EXPECT_TRUE(s.scrollBlockers.empty());

  EventBroker::CallReturnButtonRect(near.handle());
  EXPECT_NEAR(y(), 3, 1e-3);  // from the saved height, gliding for 2 s with blocker 128
  ASSERT_EQ(s.scrollBlockers, std::vector<int>{CMScroll::glideBlockerId});
  Seconds(1);
  EXPECT_GT(y(), 3.5f);
  EXPECT_LT(y(), 7.5f);
  Seconds(1.1f);
  EXPECT_NEAR(y(), 8, 1e-3);
  EXPECT_TRUE(s.scrollBlockers.empty());

  save.DeleteKey(CMScroll::cameraTargetKey);
  EventBroker::CallReturnButtonRect(far.handle());
  EXPECT_NEAR(y(), 20, 1e-3);
  // Beyond the limits the target is held at them.
  engine::Object& beyond = Mark(500);
  EventBroker::CallReturnButtonRect(beyond.handle());
  EXPECT_FLOAT_EQ(y(), s.topLimit);
}

// ---------------------------------------------------------------- tiles

TEST(CampaignMapScrollWindow, TheWindowStartsAtTheTileAtTheBottomOfTheViewAndIsGuardedAgainstNoHeight) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float anchoredY, height;
    std::optional<int> start;
  } cases[] = {
      {0, 1900, 0},       {-1899, 1900, 0},      {-1900, 1900, 1},       {-3800, 1900, 2},
      {-5700.5f, 1900, 3}, {950, 1900, 0},        {-5, 0, std::nullopt},  {5, 0, std::nullopt},
      {0, 0, std::nullopt}, {nan, 1900, std::nullopt}, {-inf, 1900, std::nullopt}, {inf, 1900, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CampaignMapScroll::WindowStart(c.anchoredY, c.height), c.start) << c.anchoredY << " " << c.height;
  // A huge but finite quotient is held inside int.
  EXPECT_EQ(CampaignMapScroll::WindowStart(-1e12f, 1.0f), std::numeric_limits<int>::max() - 3);
}

TEST_F(MapScrollTest, ContentAtTheBottomShowsTheFirstThreeTilesAndAScrollOfTwoTilesSwitchesBothOverFiveFrames) {
  OpenMap();
  CampaignMapScroll& t = *tiles();
  ASSERT_GE(t.backgrounds.size(), 6u);
  const auto on = [&](int tile, size_t place) { return t.backgrounds[static_cast<size_t>(tile)].buttonOnOff[place].button->activeSelf(); };
  const auto allOn = [&](int tile) {
    for (const auto& entry : t.backgrounds[static_cast<size_t>(tile)].buttonOnOff)
      if (!entry.button->activeSelf()) return false;
    return true;
  };
  const auto allOff = [&](int tile) {
    for (const auto& entry : t.backgrounds[static_cast<size_t>(tile)].buttonOnOff)
      if (entry.button->activeSelf()) return false;
    return true;
  };
  EXPECT_EQ(t.activeIndex, 1);
  EXPECT_EQ(t.activeIndexes, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(allOn(0) && allOn(1) && allOn(2));
  EXPECT_TRUE(allOff(3));

  scroll()->SetTargetY(scroll()->bottomLimit + 2 * 19.0f);  // two tiles up
  Frame();  // the content follows the view
  Frame();  // the tiles see it
  EXPECT_EQ(t.activeIndex, 3);
  std::vector<int> listed = t.activeIndexes;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(on(0, 0) == false && on(3, 0) && on(4, 0));  // place 0 changes at once
  EXPECT_TRUE(on(0, 4) && !on(3, 4));                      // place 4 waits four frames
  eng->StepFrames(4);
  EXPECT_TRUE(allOff(0) && allOff(1));
  EXPECT_TRUE(allOn(2) && allOn(3) && allOn(4));
  // Staying inside the same tile changes nothing.
  scroll()->SetTargetY(scroll()->TargetY() + 1);
  eng->StepFrames(6);
  EXPECT_EQ(t.activeIndex, 3);
}

}  // namespace
