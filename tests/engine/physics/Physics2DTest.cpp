/*
 * Checks layer names, overlap queries, collider shapes and raycasts against small scenes whose
 * answers can be worked out by hand. Each test gets a fresh engine, places colliders and queries
 * them at once, without stepping a frame. Queries see the colliders through layer masks, which the
 * fixture builds from names it registers first. Those names and the physics settings are static
 * and not part of the engine object, so they are put back after every test.
 */
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/core/Engine.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct PhysicsFixture : ::testing::Test {
  Engine eng;
  int cars = 0, obstacles = 0;

  void SetUp() override {
    // The names must be registered before the masks are built, because GetMask skips a name it
    // does not know.
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Cars"));
    ASSERT_TRUE(LayerMask::SetLayerName(9, "Obstacle"));
    cars = LayerMask::GetMask("Cars");
    obstacles = LayerMask::GetMask("Obstacle");
  }
  // Without this, names and settings changed by one test would reach the next one in the same
  // process.
  void TearDown() override {
    LayerMask::ResetNames();
    Physics2D::ResetSettings();
  }

  // The position is the box's centre, relative to the parent if there is one, so the default size
  // reaches 0.5 to each side.
  BoxCollider2D& Box(const char* name, Vec3 pos, int layer, Vec2 size = {1, 1}, Object* parent = nullptr) {
    Object& o = eng.CreateObject(name, parent);
    o.transform().SetLocalPosition(pos);
    o.SetLayer(layer);
    auto& b = o.AddComponent<BoxCollider2D>();
    b.SetSize(size);
    return b;
  }
  // An empty handle means that the query found nothing.
  static std::string NameOf(const Handle<Collider2D>& h) { return h ? h->gameObject().name() : "none"; }
};

}  // namespace

TEST_F(PhysicsFixture, LayerMasksComeFromNames) {
  EXPECT_EQ(cars, 1 << 8);
  // The unknown name adds no bit: 256 | 512 = 768.
  EXPECT_EQ(LayerMask::GetMask("Cars", "Obstacle", "Unknown"), (1 << 8) | (1 << 9));
  EXPECT_EQ(LayerMask::NameToLayer("Obstacle"), 9);
  EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
  EXPECT_FALSE(LayerMask::SetLayerName(10, "Cars"));  // taken by 8
  // Each layer is one bit of the mask, so 31 is the highest number.
  EXPECT_FALSE(LayerMask::SetLayerName(32, "Far"));
}

TEST_F(PhysicsFixture, OverlapQueriesRespectLayersActivityAndCreationOrder) {
  Box("Car", {0, 0, 0}, 8);
  Box("Cone", {0.25f, 0, 0}, 9);
  Box("Ignored", {0, 0, 0}, 2);
  // Disabled has its collider switched off, while Hidden has its whole object inactive. Both must
  // vanish from queries, though they lie exactly where Car does.
  auto& off = Box("Disabled", {0, 0, 0}, 8);
  off.SetEnabled(false);
  Box("Hidden", {0, 0, 0}, 8).gameObject().SetActive(false);

  EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0.1f, 0.1f}, cars)), "Car");
  EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0.1f, 0.1f}, obstacles)), "Cone");
  EXPECT_EQ(NameOf(Physics2D::OverlapPoint({-0.4f, 0}, obstacles)), "none");  // the cone starts at -0.25
  auto all = Physics2D::OverlapPointAll({0.1f, 0.1f});  // default mask leaves out "Ignore Raycast"
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(NameOf(all[0]), "Car");
  EXPECT_EQ(NameOf(all[1]), "Cone");
  // All layers brings in Ignored next to Car and Cone; the two switched-off boxes still do not
  // count.
  EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}, Physics2D::kAllLayers).size(), 3u);

  // A circle touches what lies within its radius of the shape.
  EXPECT_EQ(NameOf(Physics2D::OverlapCircle({-1.0f, 0}, 0.45f, obstacles)), "none");
  // The cone's left edge is at -0.25, which is 0.75 from the centre of the circle: 0.45 falls
  // short and 0.8 reaches it.
  EXPECT_EQ(NameOf(Physics2D::OverlapCircle({-1.0f, 0}, 0.8f, obstacles)), "Cone");
  EXPECT_EQ(Physics2D::OverlapCircleAll({-1.0f, 0}, 0.8f, cars | obstacles).size(), 2u);
}

TEST_F(PhysicsFixture, ShapesFollowWorldPositionLossyScaleAndRotation) {
  // The accident scene: a parent scaled by 2 with a box child 2 units to its right.
  Object& scene = eng.CreateObject("Accident");
  scene.transform().SetLocalScale({2, 2, 1});
  scene.transform().SetLocalPosition({1, 0, 0});
  auto& box = Box("Body", {2, 0, 0}, 9, {1, 1}, &scene);  // world centre (5, 0), 2 x 2
  box.SetOffset({0, 0.5f});                              // world centre (5, 1)
  // The box covers x from 4 to 6 and y from 0 to 2. Without the scaled offset it would cover y
  // from -1 to 1, and both results would be reversed.
  EXPECT_TRUE(box.OverlapPoint({5.9f, 1.9f}));
  EXPECT_FALSE(box.OverlapPoint({5.9f, -0.1f}));

  Object& turned = eng.CreateObject("Diamond");
  turned.transform().SetLocalEulerAngles({0, 0, 45});
  auto& diamond = turned.AddComponent<BoxCollider2D>();
  // The half diagonal is about 0.707, so 0.6 lies inside, though an unturned box would end at 0.5.
  EXPECT_TRUE(diamond.OverlapPoint({0.6f, 0}));     // along a diagonal of the turned square
  // This point is about 0.64 from the centre, straight towards a side of the turned square that is
  // only 0.5 away.
  EXPECT_FALSE(diamond.OverlapPoint({0.45f, 0.45f}));  // a corner of the unturned square

  Object& ball = eng.CreateObject("Ball");
  ball.transform().SetLocalScale({0.5f, 3, 1});
  auto& circle = ball.AddComponent<CircleCollider2D>();  // radius 0.5 grows with the larger scale: 1.5
  EXPECT_FLOAT_EQ(circle.worldRadius(), 1.5f);
  // The horizontal scale alone would give a radius of 0.25 and miss this point.
  EXPECT_TRUE(circle.OverlapPoint({1.4f, 0}));
}

TEST_F(PhysicsFixture, RaycastFindsTheNearestHitOnTheMaskWithinTheDistance) {
  Box("Far", {6, 0, 0}, 8);
  Box("Near", {3, 0, 0}, 9);
  Object& ballObj = eng.CreateObject("Ball");
  ballObj.transform().SetLocalPosition({4.5f, 3, 0});
  ballObj.SetLayer(8);
  ballObj.AddComponent<CircleCollider2D>();

  // The direction has length 2, yet the distance comes out in world units: the near box starts at
  // 3 - 0.5 = 2.5.
  RaycastHit2D hit = Physics2D::Raycast({0, 0}, {2, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(NameOf(hit.collider), "Near");
  EXPECT_FLOAT_EQ(hit.distance, 2.5f);
  EXPECT_FLOAT_EQ(hit.point.x, 2.5f);
  EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);

  auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 10, cars | obstacles);
  // The ball shares layer 8 but hangs above the ray, with its lowest point at y = 2.5, so only the
  // two boxes are hit.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(NameOf(all[1].collider), "Far");
  // The far box starts at 5.5, and 5.5 of 10 is 0.55.
  EXPECT_FLOAT_EQ(all[1].fraction, 0.55f);

  EXPECT_EQ(NameOf(Physics2D::Raycast({0, 0}, {1, 0}, 10, cars).collider), "Far");
  // The ray ends 0.1 before the near box.
  EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2.4f));
  // A zero direction points nowhere and gives no hit.
  EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}));

  // Upward from under the ball: its lowest point, 2.5 above.
  RaycastHit2D up = Physics2D::Raycast({4.5f, 0}, {0, 1}, 10, cars);
  EXPECT_EQ(NameOf(up.collider), "Ball");
  EXPECT_NEAR(up.distance, 2.5f, 1e-5f);

  // A ray that starts inside a collider hits it at once, unless told otherwise.
  EXPECT_FLOAT_EQ(Physics2D::Raycast({3, 0}, {1, 0}).distance, 0.0f);
  // With this off, the box around the start is left out altogether and the ray goes on to the next
  // one. The setting is static; TearDown restores it.
  Physics2D::queriesStartInColliders = false;
  EXPECT_EQ(NameOf(Physics2D::Raycast({3, 0}, {1, 0}).collider), "Far");
}
