// The developer overlay drawn by Dear ImGui on an in-memory surface: F12 shows it, a press on its
// button reaches the panel that drew it, the pointer over a panel stays away from the game, and
// nothing is drawn or taken while it is hidden.

#include "desktop/devtool/ImGuiOverlay.h"
#include "desktop/RasterTarget.h"

#include "engine/core/Engine.h"
#include "engine/core/LogViewer.h"
#include "engine/ui/ImmediateUi.h"

#include <gtest/gtest.h>

namespace {

SDL_Event Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

SDL_Event Mouse(Uint32 type, int x, int y) {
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
  return e;
}

// Bright pixels in the top-left corner, where the panel opens.
int LitPixels(const desktop::RasterTarget& target) {
  desktop::SurfacePtr picture = target.Capture();
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      const Uint32 p = static_cast<const Uint32*>(picture->pixels)[y * picture->pitch / 4 + x];
      if (((p >> 16) & 0xff) > 40 || ((p >> 8) & 0xff) > 40 || (p & 0xff) > 40) ++lit;
    }
  return lit;
}

TEST(ImGuiOverlay, ShowsTheImmediateModePanelsAndPassesTheirPresses) {
  desktop::RasterTarget target = desktop::RasterTarget::Surface({540, 960});
  ASSERT_TRUE(target.ok());
  engine::Engine game;
  int presses = 0;
  game.Service<engine::ImmediateUiLayer>().Add([&](engine::ImmediateUi& ui) {
    ui.BeginPanel("Test", {0, 0});
    if (ui.Button("DevTool", {ui.ScreenSize().x / 5, ui.ScreenSize().y / 20}, {})) ++presses;
    ui.EndPanel();
  });

  desktop::ImGuiOverlay overlay(nullptr, target.renderer());
  auto clear = [&] {
    SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 255);
    SDL_RenderClear(target.renderer());
  };
  clear();
  overlay.Draw(game);
  EXPECT_EQ(LitPixels(target), 0);  // hidden: nothing drawn
  EXPECT_FALSE(overlay.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 20, 20)));

  EXPECT_TRUE(overlay.Handle(Key(SDLK_F12)));
  EXPECT_TRUE(overlay.shown);
  clear();
  overlay.Draw(game);
  EXPECT_GT(LitPixels(target), 50);

  // A press and a release over the button, each seen on a frame of its own (ImGui learns where
  // the pointer is on the frame after it moves there).
  overlay.Handle(Mouse(SDL_MOUSEMOTION, 30, 20));
  overlay.Draw(game);
  EXPECT_TRUE(overlay.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 30, 20)));
  overlay.Draw(game);
  EXPECT_TRUE(overlay.Handle(Mouse(SDL_MOUSEBUTTONUP, 30, 20)));
  overlay.Draw(game);
  EXPECT_EQ(presses, 1);

  // Away from every panel the game has the mouse.
  overlay.Handle(Mouse(SDL_MOUSEMOTION, 400, 800));
  overlay.Draw(game);
  EXPECT_FALSE(overlay.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 400, 800)));

  // F11 shows the log viewer, whose showing the developer tool reads.
  EXPECT_FALSE(engine::LogViewer::Showing());
  EXPECT_TRUE(overlay.Handle(Key(SDLK_F11)));
  EXPECT_TRUE(engine::LogViewer::Showing());
}

}  // namespace
