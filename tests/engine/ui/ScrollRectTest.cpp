#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <vector>

namespace engine::testing {
namespace {

// A viewport 1080 × 1000 at the bottom of the screen over a list of 15 rows of 200 pixels: the
// content may move from y 0 (its top at the viewport's top) to y 2000 (its bottom at the bottom).
class ScrollView : public UiFixture {
 protected:
  ScrollView() {
    Image& viewport = Picture("viewport", {0, 0, 1080, 1000});
    viewport.gameObject().AddComponent<RectMask>();
    scroll = &viewport.gameObject().AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    Object& content = engine.CreateObject("content", &viewport.gameObject());
    auto& crt = RectTransform::Of(content);
    crt.SetAnchors({0, 1}, {1, 1});
    crt.SetPivot({0.5f, 1});
    crt.SetSizeDelta({0, 3000});
    crt.SetAnchoredPosition({0, 0});
    scroll->SetContent(MakeHandle(&crt));
    for (int i = 0; i < 15; ++i) {
      Object& row = engine.CreateObject("row" + std::to_string(i), &content);
      auto& rt = RectTransform::Of(row);
      rt.SetAnchors({0, 1}, {1, 1});
      rt.SetPivot({0.5f, 1});
      rt.SetSizeDelta({0, 200});
      rt.SetAnchoredPosition({0, -200.0f * static_cast<float>(i)});
      rows.push_back(&rt);
    }
    engine.Step(1 / 60.0f);
  }

  float y() const { return scroll->content()->anchoredPosition().y; }

  // A drag of finger 0 from `from` by `step` per frame for `frames` frames, then a release.
  void Drag(Vec2 from, Vec2 step, int frames) {
    auto& in = Input::Get();
    in.InjectTouchDown(0, from);
    engine.Step(1 / 60.0f);
    Vec2 p = from;
    for (int i = 0; i < frames; ++i) {
      p += step;
      in.InjectTouchMove(0, p);
      engine.Step(1 / 60.0f);
    }
    in.InjectTouchUp(0, p);
    engine.Step(1 / 60.0f);
  }

  ScrollRect* scroll = nullptr;
  std::vector<RectTransform*> rows;
};

TEST_F(ScrollView, GlidesOnAfterReleaseAndStopsWithinItsLimits) {
  for (MovementType type : {MovementType::Clamped, MovementType::Elastic}) {
    scroll->SetMovementType(type);
    scroll->SetVerticalNormalizedPosition(1);  // back to the top
    ASSERT_NEAR(y(), 0, 0.01);
    Drag({540, 200}, {0, 40}, 10);  // a fast upward flick of 400 pixels
    float released = y();
    EXPECT_GT(scroll->velocity().y, 1000);
    bool stayedInside = true;
    bool stopped = engine.RunUntil([&] {
      if (y() < -0.01f || y() > 2000.01f) stayedInside = false;
      return scroll->velocity() == Vec2{} && scroll->OutOfBounds() == Vec2{};
    }, 600);
    EXPECT_TRUE(stopped);
    EXPECT_GT(y(), released + 100) << "inertia carries the content on";
    EXPECT_GE(y(), 0);
    EXPECT_LE(y(), 2000);
    if (type == MovementType::Clamped) {
      EXPECT_TRUE(stayedInside);
    }
  }
}

TEST_F(ScrollView, ElasticPullPastTheEndSpringsBack) {
  Drag({540, 900}, {0, -30}, 10);  // pull the top of the list down by 300 pixels
  EXPECT_LT(y(), -50);
  EXPECT_GT(y(), -300) << "the pull gives less and less past the end";
  engine.StepSeconds(1.5);
  EXPECT_NEAR(y(), 0, 0.01);
  EXPECT_EQ(scroll->velocity(), Vec2{});
}

TEST_F(ScrollView, ScrollToAChildCentresItWithinTheLimits) {
  std::vector<Vec2> changes;
  scroll->onValueChanged().Connect([&](Vec2 v) { changes.push_back(v); });
  scroll->ScrollTo(*rows[7]);
  EXPECT_NEAR(y(), 1000, 0.01);  // row 7's middle (1500 from the top) at the viewport's middle
  Rect r = rows[7]->worldRect();
  EXPECT_NEAR(r.center().y, 500, 0.01);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NEAR(changes[0].y, 0.5f, 1e-4);

  scroll->ScrollTo(*rows[14]);
  EXPECT_NEAR(y(), 2000, 0.01);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
  scroll->ScrollTo(*rows[0]);
  EXPECT_NEAR(y(), 0, 0.01);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);
}

TEST_F(ScrollView, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
  Object& row = rows[1]->gameObject();
  row.AddComponent<Image>();
  int clicks = 0;
  row.AddComponent<Button>().onClick().Connect([&] { ++clicks; });
  // Row 1 covers y 600..800 on screen.
  Drag({540, 700}, {0, 20}, 5);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(y(), 50);
  engine.StepSeconds(3);
  scroll->SetVerticalNormalizedPosition(1);
  Tap({540, 700});
  EXPECT_EQ(clicks, 1);
  // Rows scrolled out of the viewport take no touches there: the mask clips them.
  scroll->ScrollTo(*rows[14]);
  EXPECT_FALSE(EventSystem::Get().Raycast({540, 1200}).IsValid());
}

}  // namespace
}  // namespace engine::testing
