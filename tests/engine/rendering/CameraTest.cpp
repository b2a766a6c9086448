/*
 * Checks the camera's mapping between world units and screen pixels, and how the main camera is
 * chosen. The fixture gives each test its own engine and makes tagged camera objects through it.
 * Screen settings are static and outlive a test, so TearDown resets them.
 */
#include "engine/rendering/Camera.h"
#include "engine/core/Engine.h"
#include "engine/rendering/Screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct CameraFixture : ::testing::Test {
  Engine eng;
  void TearDown() override { Screen::Reset(); }
  Camera& MakeCamera(const char* name, const char* tag) {
    Object& o = eng.CreateObject(name);
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
};
}  // namespace

TEST_F(CameraFixture, WorldAndScreenPointsRoundTrip) {
  Screen::SetDevice(1080, 1920, 420);
  Camera& cam = MakeCamera("Main Camera", "MainCamera");
  cam.transform().SetPosition({1, 2, -10});
  // Size 6 shows 12 units over 1920 pixels, which is 160 pixels per unit.
  cam.SetOrthographicSize(6);  // the board camera: half the visible height
  EXPECT_FLOAT_EQ(cam.aspect(), 1080.0f / 1920.0f);

  Vec3 centre = cam.WorldToScreenPoint({1, 2, 0});
  EXPECT_FLOAT_EQ(centre.x, 540);
  EXPECT_FLOAT_EQ(centre.y, 960);
  EXPECT_FLOAT_EQ(centre.z, 10);
  // Half the width is 6 * 0.5625 = 3.375 units, so the top right corner is (4.375, 8).
  Vec3 topRight = cam.WorldToScreenPoint({1 + 6 * 1080.0f / 1920.0f, 8, 0});
  EXPECT_NEAR(topRight.x, 1080, 1e-3);
  EXPECT_NEAR(topRight.y, 1920, 1e-3);

  for (Vec3 w : {Vec3{0, 0, 0}, Vec3{-2.5f, 7.25f, 0}, Vec3{3, -1, 4}}) {
    Vec3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint(w));
    EXPECT_NEAR(back.x, w.x, 1e-4);
    EXPECT_NEAR(back.y, w.y, 1e-4);
    EXPECT_NEAR(back.z, w.z, 1e-4);
  }
  // A touch at the bottom-left corner with depth 0 lies on the camera's plane.
  Vec3 corner = cam.ScreenToWorldPoint({0, 0, 0});
  EXPECT_NEAR(corner.y, -4, 1e-4);
  EXPECT_FLOAT_EQ(corner.z, -10);

  // A lower render resolution keeps the world in view the same.
  Screen::SetResolution(540, 960, true);
  // World y = 8 is still the top edge, which is now pixel 960.
  EXPECT_FLOAT_EQ(cam.WorldToScreenPoint({1, 8, 0}).y, 960);
}

TEST_F(CameraFixture, MainIsTheFirstRunningCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Ui Camera", "Untagged");
  Camera& first = MakeCamera("First", "MainCamera");
  Camera& second = MakeCamera("Second", "MainCamera");
  EXPECT_EQ(Camera::main(), &first);
  // Disabling the component and deactivating its object both take a camera out of the choice.
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCameras().size(), 1u);
}
