// From the window to the engine: where a window point lands on the emulated screen (letterbox
// bars give nothing), and what each SDL event becomes.

#include "desktop/InputBridge.h"
#include "desktop/Letterbox.h"

#include "engine/core/Engine.h"
#include "engine/device/Application.h"
#include "engine/input/Input.h"
#include "engine/rendering/Screen.h"

#include <gtest/gtest.h>

namespace {

using desktop::WindowToScreen;
using engine::Vec2;
using engine::Vec2Int;

TEST(WindowToScreen, CornersBarsAndAScreenChangedWhileRunning) {
  struct Case {
    const char* what;
    Vec2 window;  // a mouse pixel's centre
    Vec2Int windowSize, screenSize;
    std::optional<Vec2> screen;
  };
  const Case cases[] = {
      {"top left pixel", {0.5f, 0.5f}, {540, 960}, {1080, 1920}, Vec2{1, 1919}},
      {"bottom right pixel", {539.5f, 959.5f}, {540, 960}, {1080, 1920}, Vec2{1079, 1}},
      {"centre", {270, 480}, {540, 960}, {1080, 1920}, Vec2{540, 960}},
      {"left of the window", {-0.5f, 10.5f}, {540, 960}, {1080, 1920}, std::nullopt},
      {"below the window", {10.5f, 960.5f}, {540, 960}, {1080, 1920}, std::nullopt},
      // A wide window: bars left and right, 130 px each at half scale.
      {"left bar", {129.5f, 480.5f}, {800, 960}, {1080, 1920}, std::nullopt},
      {"first pixel past the left bar", {130.5f, 480}, {800, 960}, {1080, 1920}, Vec2{1, 960}},
      {"right bar", {670.5f, 480.5f}, {800, 960}, {1080, 1920}, std::nullopt},
      // A tall window: bars above and below.
      {"top bar", {270.5f, 119.5f}, {540, 1200}, {1080, 1920}, std::nullopt},
      {"first row under the top bar", {270, 120.5f}, {540, 1200}, {1080, 1920}, Vec2{540, 1919}},
      {"bottom bar", {270.5f, 1080.5f}, {540, 1200}, {1080, 1920}, std::nullopt},
      // The quality setting shrank the screen to 0.8: the same window covers 864 x 1536.
      {"shrunk: bottom right pixel", {539.5f, 959.5f}, {540, 960}, {864, 1536}, Vec2{863.2f, 0.8f}},
      {"shrunk: centre", {270, 480}, {540, 960}, {864, 1536}, Vec2{432, 768}},
      {"no window", {0, 0}, {0, 0}, {1080, 1920}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Vec2> got = WindowToScreen(c.window, c.windowSize, c.screenSize);
    ASSERT_EQ(got.has_value(), c.screen.has_value()) << c.what;
    if (!got) continue;
    EXPECT_NEAR(got->x, c.screen->x, 1e-3f) << c.what;
    EXPECT_NEAR(got->y, c.screen->y, 1e-3f) << c.what;
  }
}

TEST(Letterbox, DrawingAndTouchesShareOnePlacement) {
  const desktop::Letterbox box = desktop::Letterbox::Fit({1080, 1920}, {800, 960});
  EXPECT_FLOAT_EQ(box.scale, 0.5f);
  EXPECT_EQ(box.ScreenArea(), (engine::Rect{130, 0, 540, 960}));
  // A screen point drawn at a window point maps back to itself.
  for (Vec2 p : {Vec2{10, 20}, Vec2{540, 960}, Vec2{1070, 1900}}) {
    const Vec2 drawn = box.ToTarget(p);
    const std::optional<Vec2> back = WindowToScreen(drawn, {800, 960}, {1080, 1920});
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, p.x, 1e-3f);
    EXPECT_NEAR(back->y, p.y, 1e-3f);
  }
}

class InputBridgeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::Screen::Reset();
    engine::Application::Reset();
  }
  SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
  }
  void Send(const SDL_Event& e) { bridge.Handle(e, {540, 960}); }

  engine::Engine eng;
  engine::Input& input = engine::Input::Get();
  desktop::InputBridge bridge{input};
};

TEST_F(InputBridgeTest, TheLeftButtonTouchesAndAPressOnABarDoesNot) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480));
  eng.Step(1 / 60.0f);
  const engine::Touch* touch = input.FindTouch(engine::Input::kMouseFingerId);
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->phase, engine::TouchPhase::Began);
  EXPECT_NEAR(touch->position.x, 541, 1e-3f);
  EXPECT_NEAR(touch->position.y, 1919 - 960, 1e-3f);

  // Released off the window: the touch still ends, at the screen's edge.
  Send(Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 270, 2000));
  eng.Step(1 / 60.0f);
  touch = input.FindTouch(engine::Input::kMouseFingerId);
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->phase, engine::TouchPhase::Ended);
  EXPECT_LE(touch->position.y, 1);
  eng.Step(1 / 60.0f);
  EXPECT_EQ(input.touchCount(), 0);

  // A wide window: a press on its bar is no touch, and neither is its release.
  bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 480), {800, 960});
  bridge.Handle(Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 480), {800, 960});
  eng.Step(1 / 60.0f);
  EXPECT_EQ(input.touchCount(), 0);

  // Right and middle are the engine's buttons 1 and 2.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 100));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 100, 100));
  eng.Step(1 / 60.0f);
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetMouseButtonDown(2));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputBridgeTest, KeysFocusAndClosingTheWindow) {
  for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK}) {
    Send(Key(SDL_KEYDOWN, back));
    eng.Step(1 / 60.0f);
    EXPECT_TRUE(input.GetKeyDown(engine::Key::Escape)) << back;
    Send(Key(SDL_KEYUP, back));
    eng.Step(1 / 60.0f);
  }
  Send(Key(SDL_KEYDOWN, SDLK_RETURN));
  Send(Key(SDL_KEYDOWN, SDLK_a));  // no engine key
  eng.Step(1 / 60.0f);
  EXPECT_TRUE(input.GetKeyDown(engine::Key::Return));

  // Losing focus lets go of everything and pauses; focus back resumes.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480));
  eng.Step(1 / 60.0f);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(focus);
  eng.Step(1 / 60.0f);
  EXPECT_TRUE(engine::Application::isPaused());
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetKey(engine::Key::Return));
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Send(focus);
  EXPECT_FALSE(engine::Application::isPaused());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Send(quit);
  EXPECT_TRUE(eng.quitRequested());
}

}  // namespace
