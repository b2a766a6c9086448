// The world's draw list: which renderers a camera shows, in what order, with what geometry and
// which masks clip them.

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Engine.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/SortingLayers.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/rendering/WorldDrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Each test fills a world with renderers, builds the draw list for one orthographic camera and
// compares the items. The static layer table is set before the test and reset after it.
class WorldDrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept short so that names such as "TutorialCars" stay unregistered.
    SortingLayers::Set({"Default", "Tiles", "Cars"});
    Object& o = eng.CreateObject("camera");
    camera = &o.AddComponent<Camera>();
    // Makes the view 10 units high; the width follows from the screen's aspect, so tests that need
    // the side edge ask ViewRect for it.
    camera->SetOrthographicSize(5);
  }
  void TearDown() override { SortingLayers::Reset(); }

  SpriteRenderer& Picture(const std::string& name, Vec3 at, const std::string& layer, int order) {
    Object& o = eng.CreateObject(name);
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<SpriteRenderer>();
    r.SetSprite(Sprite::Make(name, {100, 100}));  // one unit square
    r.SetSortingLayerName(layer);
    r.SetSortingOrder(order);
    return r;
  }
  // Builds a fresh list on each call, so a test can change the scene and compare again. The names
  // come back in drawing order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const WorldDrawItem& item : BuildWorldDrawList(eng, *camera)) names.push_back(item.renderer->name());
    return names;
  }

  Engine eng;
  // Points into an object owned by eng, so it is valid only while that object exists.
  Camera* camera = nullptr;
};

TEST_F(WorldDrawListTest, BackToFrontByLayerThenOrderThenCreation) {
  Picture("car", {}, "Cars", 0);
  // Created before "tile-a" with the same layer and order. It must stay ahead of it, which shows
  // that ties go by creation and not by name.
  Picture("tile-b", {}, "Tiles", 5);
  Picture("tile-a", {}, "Tiles", 5);
  Picture("tutorial", {}, "TutorialCars", -100);  // not registered: in front of every registered layer
  // The highest order of the scene on the backmost layer: it still comes first, as the layer is
  // compared before the order.
  Picture("ground", {}, "Default", 900);
  Picture("tile-low", {}, "Tiles", -3);
  eng.Step(1 / 60.0f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ground", "tile-low", "tile-b", "tile-a", "car", "tutorial"}));

  auto items = BuildWorldDrawList(eng, *camera);
  for (size_t i = 0; i < items.size(); ++i) {
    // The item's order is its place in the list, counted from 0. It is not the renderer's sorting
    // order, which for "ground" is 900.
    EXPECT_EQ(items[i].order, static_cast<int>(i));
    if (i > 0) {
      // Tests for "not behind" rather than "in front", since the two tiles tie in layer and order.
      EXPECT_FALSE(items[i].renderer->DrawsBehind(*items[i - 1].renderer)) << items[i].renderer->name();
    }
  }
}

TEST_F(WorldDrawListTest, OnlyWhatIsVisibleAndInViewIsListed) {
  Picture("shown", {}, "Default", 0);
  Picture("hidden", {}, "Default", 0).gameObject().SetActive(false);
  Picture("disabled", {}, "Default", 0).SetEnabled(false);
  Picture("far", {20, 0, 0}, "Default", 0);
  // Its centre is 0.4 outside the right edge, but its left side is 0.1 inside. Culling therefore
  // has to go by the bounds and not by the position.
  Picture("edge", {camera->ViewRect().width / 2 + 0.4f, 0, 0}, "Default", 0);  // half a unit wide: it reaches in
  Picture("blank", {}, "Default", 0).SetSprite(nullptr);
  eng.Step(1 / 60.0f);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shown", "edge"}));

  camera->transform().SetPosition({20, 0, -10});
  // No engine step is needed after moving the camera: the list reads the transform as it is at the
  // time of the call. "edge" and "shown" are now out of view.
  EXPECT_EQ(Names(), (std::vector<std::string>{"far"}));
}

TEST_F(WorldDrawListTest, CornersCarryPlacementAndTheRendererItsLook) {
  auto& car = Picture("RedCar_RightToLeft", {1, 2, 0}, "Cars", 3);
  car.SetSprite(Sprite::Make("RedCar_RightToLeft", {200, 100}, {0, 0.5f}));  // 2 x 1, pivot at the left
  car.transform().SetLocalScale({2, 1, 1});
  car.transform().SetLocalEulerAngles({0, 0, 90});
  car.SetColor({1, 1, 1, 0.5f});
  // The corners describe the box after mirroring, but the flag must still be passed on, since the
  // corner order does not reveal which way the picture faces.
  car.SetFlipX(true);
  eng.Step(1 / 60.0f);

  auto items = BuildWorldDrawList(eng, *camera);
  ASSERT_EQ(items.size(), 1u);
  const WorldDrawItem& item = items[0];
  EXPECT_EQ(item.kind, WorldDrawKind::Sprite);
  EXPECT_EQ(item.spriteName, "RedCar_RightToLeft");
  EXPECT_EQ(item.color, (Color{1, 1, 1, 0.5f}));
  EXPECT_TRUE(item.flipX);
  EXPECT_FALSE(item.flipY);
  EXPECT_EQ(item.sortingLayer, "Cars");
  EXPECT_EQ(item.sortingOrder, 3);
  // Mirrored about the pivot, scaled to 4 x 1 and turned a quarter anticlockwise: the picture
  // runs from the pivot (1, 2) down to y = -2.
  const std::array<Vec2, 4> expected{Vec2{1.5f, -2}, {0.5f, -2}, {0.5f, 2}, {1.5f, 2}};
  // Corners run bottom left, top left, top right, bottom right of the box before it is turned. For
  // the first one, mirroring and scaling give the offset (-4, -0.5), the quarter turn makes it
  // (0.5, -4), and adding the pivot (1, 2) gives (1.5, -2).
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(item.corners[i].x, expected[i].x, 1e-4f) << i;
    EXPECT_NEAR(item.corners[i].y, expected[i].y, 1e-4f) << i;
  }
  // The corners enclose exactly what the renderer covers.
  EXPECT_TRUE(car.Covers({1, -1.9f}));
  // Just past the pivot end at y = 2, where the picture would be if the flip were ignored.
  EXPECT_FALSE(car.Covers({1, 2.1f}));
}

TEST_F(WorldDrawListTest, MaskedRenderersCarryTheMasksThatTakeThemIn) {
  auto& inside = Picture("inside", {}, "Cars", 0);
  inside.SetMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);
  auto& outside = Picture("outside", {}, "Tiles", 0);
  outside.SetMaskInteraction(SpriteMaskInteraction::VisibleOutsideMask);
  Picture("plain", {}, "Cars", 1);

  // Makes a one unit mask at the origin. A ranged one takes in what sorts from Tiles 100 up to
  // Cars 10, so "inside" at Cars 0 is within it and "outside" at Tiles 0 is below it.
  auto mask = [&](const std::string& name, bool ranged) -> SpriteMask& {
    Object& o = eng.CreateObject(name);
    auto& m = o.AddComponent<SpriteMask>();
    m.SetSprite(Sprite::Make(name, {100, 100}));
    if (ranged) {  // only the car layer
      m.SetCustomRangeActive(true);
      m.SetBackSortingLayerName("Tiles");
      m.SetBackSortingOrder(100);
      m.SetFrontSortingLayerName("Cars");
      m.SetFrontSortingOrder(10);
    }
    return m;
  };
  SpriteMask& every = mask("every", false);
  mask("cars-only", true);
  // A disabled mask must not turn up in an item's list, even though it has a sprite and no range.
  mask("off", false).SetEnabled(false);
  eng.Step(1 / 60.0f);

  auto items = BuildWorldDrawList(eng, *camera);
  ASSERT_EQ(items.size(), 3u);
  // The items refer to masks of the engine, so names are read while those objects still exist.
  auto names = [](const WorldDrawItem& item) {
    std::vector<std::string> out;
    for (const auto& m : item.masks) out.push_back(m->name());
    return out;
  };
  EXPECT_EQ(items[0].renderer->name(), "outside");
  EXPECT_EQ(items[0].maskInteraction, SpriteMaskInteraction::VisibleOutsideMask);
  EXPECT_EQ(names(items[0]), std::vector<std::string>{"every"});
  EXPECT_EQ(items[1].renderer->name(), "inside");
  // Masks are listed in the order they were created here.
  EXPECT_EQ(names(items[1]), (std::vector<std::string>{"every", "cars-only"}));
  EXPECT_TRUE(names(items[2]).empty());  // asks for no masking

  every.gameObject().SetActive(false);
  // The list is a snapshot: it has to be rebuilt before the deactivated mask drops out.
  items = BuildWorldDrawList(eng, *camera);
  EXPECT_TRUE(names(items[0]).empty());
  EXPECT_EQ(names(items[1]), std::vector<std::string>{"cars-only"});
}

TEST_F(WorldDrawListTest, TrailsParticlesAndCharactersAreListedByKind) {
  Object& missile = eng.CreateObject("missile");
  auto& trail = missile.AddComponent<TrailRenderer>();
  trail.SetStartWidth(0.2f);
  trail.SetEndWidth(0.2f);
  // Points are added by hand, so the trail's shape is known without moving the missile over
  // several frames.
  trail.AddPosition({0, 0, 0});
  trail.AddPosition({2, 1, 0});
  trail.SetColorGradient(Gradient::Solid({1, 0, 0, 1}));

  Object& smoke = eng.CreateObject("smoke");
  auto& particles = smoke.AddComponent<ParticleSystem>();
  particles.SetStartColor(Color{0.5f, 0.5f, 0.5f, 1});
  particles.SetStartSize(0.5f);
  particles.Emit(4);
  Object& idle = eng.CreateObject("idle smoke");
  idle.AddComponent<ParticleSystem>().SetPlayOnAwake(false);  // no particle out: nothing to draw

  Object& worker = eng.CreateObject("worker");
  worker.transform().SetPosition({-1, -1, 0});
  auto& skeleton = worker.AddComponent<SkeletonAnimation>();
  skeleton.SetColor({0, 1, 0, 1});
  eng.Step(1 / 60.0f);

  auto items = BuildWorldDrawList(eng, *camera);
  ASSERT_EQ(items.size(), 3u);
  // No layer or order was set on the trail, the smoke or the worker, and they are listed in the
  // order of creation.
  EXPECT_EQ(items[0].kind, WorldDrawKind::Trail);
  EXPECT_EQ(items[0].color, (Color{1, 0, 0, 1}));
  // The box around the points (0, 0) and (2, 1) is widened by half the trail width, 0.1: the left
  // side is at -0.1 and the top at 1.1.
  EXPECT_NEAR(items[0].corners[0].x, -0.1f, 1e-5f);
  EXPECT_NEAR(items[0].corners[2].y, 1.1f, 1e-5f);
  EXPECT_EQ(items[1].kind, WorldDrawKind::Particles);
  EXPECT_EQ(items[1].color, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_NEAR(items[1].corners[2].x, 0.5f, 1e-5f);
  EXPECT_EQ(items[2].kind, WorldDrawKind::Skeleton);
  // A skeleton has no sprite, so this field carries the name of its skin.
  EXPECT_EQ(items[2].spriteName, skeleton.skinName());
  EXPECT_EQ(items[2].color, (Color{0, 1, 0, 1}));
  // The box has a fixed size and is centred across the object's x of -1.
  EXPECT_NEAR(items[2].corners[0].x, -1 - kSkeletonBoxSize / 2, 1e-5f);
}

}  // namespace
