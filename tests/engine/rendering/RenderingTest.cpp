/*
 * Exercises the 2D renderers one by one: layer sorting, sprite bounds, mask clipping, gradients,
 * trails and particles. Tests build objects in a fixture-owned engine, set component values, and
 * then either query the component directly or step the engine and look at what the elapsed time
 * left behind. The layer table is static, so the fixture fills it before a test and resets it
 * afterwards. The gradient test needs neither engine nor layers and runs without the fixture.
 */
#include "engine/core/Engine.h"
#include "engine/time/Gradient.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SortingLayers.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/TrailRenderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct RenderFixture : ::testing::Test {
  Engine eng;
  void SetUp() override { SortingLayers::Set({"Default", "Board", "Cars", "Obstacles", "UI"}); }
  void TearDown() override { SortingLayers::Reset(); }

  // Makes an object with a one unit square sprite. The position is local, so with a parent it is
  // an offset from that parent.
  SpriteRenderer& Picture(const char* name, Vec3 pos, const char* layer, int order, Object* parent = nullptr) {
    Object& o = eng.CreateObject(name, parent);
    o.transform().SetLocalPosition(pos);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(Sprite::Make(name, {100, 100}));  // one unit square
    r.SetSortingLayerName(layer);
    r.SetSortingOrder(order);
    return r;
  }
};
}  // namespace

TEST_F(RenderFixture, ComposedTutorialLayersSortAfterTheKnownOnes) {
  auto& car = Picture("car", {}, "Cars", 40);
  auto& ui = Picture("button", {}, "UI", 0);
  // Order 900 on Board still draws behind order 40 on Cars, because the order only counts within
  // one layer.
  auto& tile = Picture("tile", {}, "Board", 900);
  EXPECT_TRUE(tile.DrawsBehind(car));
  EXPECT_TRUE(car.DrawsBehind(ui));

  // A tutorial step lights the car up: its layer becomes "Tutorial" followed by the old name.
  const std::string normal = car.sortingLayerName();
  car.SetSortingLayerName("Tutorial" + normal);
  EXPECT_EQ(car.sortingLayerName(), "TutorialCars");
  EXPECT_TRUE(ui.DrawsBehind(car));  // unregistered: in front of every registered layer
  EXPECT_LT(SortingLayers::Compare("TutorialBoard", 0, "TutorialCars", 0), 0);  // among themselves by name
  SortingLayers::Add("TutorialCars");
  // The five layers from SetUp hold indices 0 to 4, so an added one goes to the end, in front of
  // UI.
  EXPECT_EQ(SortingLayers::IndexOf("TutorialCars"), 5);
  EXPECT_TRUE(ui.DrawsBehind(car));
  car.SetSortingLayerName(normal);
  EXPECT_TRUE(car.DrawsBehind(ui));
  EXPECT_LT(SortingLayers::Compare("Cars", 1, "Cars", 2), 0);
}

TEST_F(RenderFixture, SpriteBoundsFollowPivotScaleAndFlip) {
  auto& r = Picture("arrow", {2, 1, 0}, "Board", 0);
  r.SetSprite(Sprite::Make("arrow", {200, 100}, {0, 0.5f}));  // 2 x 1 units, pivot at the left edge
  r.transform().SetLocalScale({1.5f, 2, 1});
  // The 2 x 1 sprite scaled by (1.5, 2) is 3 x 2 units. With the pivot on its left edge at x = 2
  // it spans x from 2 to 5, centre 3.5, and y from 0 to 2.
  Bounds b = r.bounds();
  EXPECT_FLOAT_EQ(b.center.x, 3.5f);
  EXPECT_FLOAT_EQ(b.extents.x, 1.5f);
  EXPECT_FLOAT_EQ(b.extents.y, 1.0f);
  r.SetFlipX(true);  // mirrored around the pivot
  // The span is now x from -1 to 2, which is why (0, 1.9) is covered and (2.1, 1) is not.
  EXPECT_FLOAT_EQ(r.bounds().center.x, 0.5f);
  EXPECT_TRUE(r.Covers({0, 1.9f}));
  EXPECT_FALSE(r.Covers({2.1f, 1}));
}

TEST_F(RenderFixture, SpriteMaskCustomRangeDecidesWhatItClips) {
  // A gate's barrier mask: front order = the barrier's order, back = one below.
  Object& gate = eng.CreateObject("Gate");
  auto& mask = gate.AddComponent<SpriteMask>();
  mask.SetSprite(Sprite::Make("gate_mask", {100, 100}));
  mask.SetCustomRangeActive(true);
  mask.SetFrontSortingLayerName("Obstacles");
  mask.SetFrontSortingOrder(12);
  mask.SetBackSortingLayerName("Obstacles");
  mask.SetBackSortingOrder(11);

  // The mask covers x from -0.5 to 0.5 and the barrier from 0.3 to 1.3. So x = 0.4 lies on both,
  // and x = 1.1 on the barrier alone.
  auto& barrier = Picture("barrier", {0.8f, 0, 0}, "Obstacles", 12);
  barrier.SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
  EXPECT_TRUE(barrier.IsDrawnAt({0.4f, 0}));    // over the mask
  EXPECT_FALSE(barrier.IsDrawnAt({1.1f, 0}));   // off the mask: clipped
  barrier.SetSortingOrder(13);                  // out of the mask's range: nothing lets it through
  EXPECT_FALSE(barrier.IsDrawnAt({0.4f, 0}));

  // A car leaving the board is drawn only outside the edge mask.
  auto& car = Picture("car", {0.8f, 0, 0}, "Obstacles", 12);
  car.SetMaskInteraction(SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_FALSE(car.IsDrawnAt({0.4f, 0}));
  EXPECT_TRUE(car.IsDrawnAt({1.1f, 0}));
  // With no active mask left there is nothing to be hidden by, so the overlap shows again.
  gate.SetActive(false);
  EXPECT_TRUE(car.IsDrawnAt({0.4f, 0}));
  car.SetEnabled(false);
  EXPECT_FALSE(car.IsDrawnAt({1.1f, 0}));
}

TEST(GradientTest, EvaluatesColourAndAlphaKeys) {
  // The colour keys are given out of time order on purpose: green at 0.5 comes last but must still
  // blend between red and blue.
  Gradient g({{Color::red(), 0}, {Color::blue(), 1}, {Color::green(), 0.5f}}, {{1, 0}, {0, 1}});
  struct Case {
    float t;
    Color expect;
  };
  // Times outside 0 to 1 take the end keys. At 0.25 the colour is halfway from red to green, while
  // alpha, which has its own keys, has fallen a quarter of the way to 0.75.
  const Case cases[] = {{-1, {1, 0, 0, 1}}, {0.25f, {0.5f, 0.5f, 0, 0.75f}}, {0.5f, {0, 1, 0, 0.5f}}, {2, {0, 0, 1, 0}}};
  for (const Case& c : cases) {
    Color got = g.Evaluate(c.t);
    EXPECT_NEAR(got.r, c.expect.r, 1e-5) << c.t;
    EXPECT_NEAR(got.g, c.expect.g, 1e-5) << c.t;
    EXPECT_NEAR(got.b, c.expect.b, 1e-5) << c.t;
    EXPECT_NEAR(got.a, c.expect.a, 1e-5) << c.t;
  }
  g.SetMode(GradientMode::Fixed);
  // Fixed mode takes the next key without blending: at 0.3 that is green at 0.5, and for alpha the
  // key at 1, which is 0.
  EXPECT_EQ(g.Evaluate(0.3f), Color(0, 1, 0, 0));
  EXPECT_EQ(Gradient().Evaluate(0.5f), Color::white());
}

TEST_F(RenderFixture, TrailKeepsRecentPositionsWhileEmitting) {
  Object& missile = eng.CreateObject("Missile");
  auto& trail = missile.AddComponent<TrailRenderer>();
  // The value sits between 30 and 31 frames of 1/60 second, so rounding in the summed time cannot
  // change the point count.
  trail.SetTime(0.51f);
  trail.SetMinVertexDistance(0.05f);
  trail.SetColorGradient(Gradient::FromTo(Color::white(), Color::white().WithAlpha(0)));
  for (int i = 0; i < 60; ++i) {
    // Each move of 0.1 exceeds the minimum vertex distance of 0.05, so each frame adds a point.
    missile.transform().Translate({0.1f, 0, 0});
    eng.Step(1.0f / 60);
  }
  // Points aged 0 to 30 frames remain, which makes 31. The last one is the newest, at 60 * 0.1 =
  // 6.
  EXPECT_EQ(trail.positionCount(), 31);  // points of the last half second
  EXPECT_NEAR(trail.GetPosition(trail.positionCount() - 1).x, 6.0f, 1e-4);
  EXPECT_FLOAT_EQ(trail.endColor().a, 0);
  trail.SetEmitting(false);
  eng.StepFrames(40);
  EXPECT_EQ(trail.positionCount(), 0);
  trail.SetEmitting(true);
  eng.Step(1.0f / 60);
  trail.Clear();
  EXPECT_EQ(trail.positionCount(), 0);
}

TEST_F(RenderFixture, ParticleEmissionFollowsRateAndStop) {
  // Wrecked-car smoke: colour and rate set by code while it plays.
  Object& smoke = eng.CreateObject("Smoke");
  auto& ps = smoke.AddComponent<ParticleSystem>();
  ps.SetPlayOnAwake(false);
  ps.SetStartLifetime(2);
  ps.SetStartColor(Color::gray());
  ps.SetEmissionRate(3);
  ps.Play();
  eng.StepSeconds(1);
  EXPECT_EQ(ps.particleCount(), 3);
  ps.SetStartColor(Color::black());
  ps.SetEmissionRate(2);
  eng.StepSeconds(1);
  // Three particles from the first second plus two from this one; with a lifetime of 2 none has
  // died yet. The newest is at the back and has the new colour.
  EXPECT_EQ(ps.particleCount(), 5);
  EXPECT_EQ(ps.ParticleColors().back(), Color::black());
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());  // what is out lives on
  // Slightly longer than the lifetime of 2, so that the last particle emitted is gone too.
  eng.StepSeconds(2.1);
  EXPECT_FALSE(ps.IsAlive());

  // A one-shot burst that removes its object when done.
  Object& burst = eng.CreateObject("Burst");
  auto& once = burst.AddComponent<ParticleSystem>();  // plays on awake
  ASSERT_TRUE(once.isPlaying());
  once.SetLoop(false);
  once.SetDuration(0.5f);
  once.SetStartLifetime(0.5f);
  once.SetStopAction(ParticleStopAction::Destroy);
  once.SetColorOverLifetime(Gradient::FromTo(Color::white(), Color::white().WithAlpha(0)));
  // Taken while the object lives, because the stop action destroys it and the references to it
  // must not be used after that.
  ObjectHandle handle = burst.handle();
  eng.StepSeconds(0.5);
  // The emission rate was not set here: five particles in half a second means ten a second by
  // default.
  EXPECT_EQ(once.particleCount(), 5);
  EXPECT_FALSE(once.isEmitting());
  eng.StepSeconds(0.6);
  EXPECT_FALSE(handle.IsValid());
}
