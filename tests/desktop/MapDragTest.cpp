// The window's mouse drags the campaign map: a press, motion and release of the left button
// reach the map as one finger's touch, which drags the view and glides on after the release.

#include "menu/MenuFixture.h"

#include "menu/campaign_map/CMScroll.h"

#include "desktop/InputBridge.h"

#include <SDL.h>

namespace {

class MapDragTest : public menutest::MenuTest {
 protected:
  MapDragTest() { scenes->levelSettings.resize(60); }
  void Send(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    bridge.Handle(e, {540, 960});
  }
  desktop::InputBridge bridge{engine::Input::Get()};
};

TEST_F(MapDragTest, AMouseDragScrollsTheMapAndItGlidesOnAfterTheRelease) {
  EnterMenu();
  EventBroker::CallOnOpenTab(Ulvren::Tabs::CampaignMap, nullptr, false);
  eng->StepFrames(2);
  CMScroll* scroll = eng->Find("Root")->GetComponent<CMScroll>();
  scroll->SetTargetY(40);
  // Down the window by 10 pixels a frame: 20 screen pixels, 0.2 map units up the map.
  Send(SDL_MOUSEBUTTONDOWN, 50, 450);
  eng->StepFrames(1);
  for (int i = 1; i <= 10; ++i) {
    Send(SDL_MOUSEMOTION, 50, 450 + 10 * i);
    eng->StepFrames(1);
  }
  EXPECT_NEAR(scroll->TargetY(), 42, 1e-2);
  Send(SDL_MOUSEBUTTONUP, 50, 550);
  eng->StepFrames(1);
  EXPECT_TRUE(scroll->_underInertia);
  eng->StepFrames(150);
  EXPECT_GT(scroll->TargetY(), 42.2f);
  EXPECT_FALSE(scroll->_underInertia);
}

}  // namespace
