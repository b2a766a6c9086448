/*
 * Checks the calls that would reach the device: opening addresses, starting intents, pausing,
 * quitting and setting the screen size. Application and Screen are used through static functions
 * whose state outlives a test, so the fixture resets both after each one. A Listener component on
 * an Engine object shows which of these calls reach the game.
 */
#include "engine/device/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Screen.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Listener : Component {
  std::vector<bool> pauses;
  bool quit = false;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { quit = true; }
};

struct ApplicationFixture : ::testing::Test {
  Engine eng;
  // Initialised from eng, so it has to be declared after it.
  Listener& listener = eng.CreateObject("Manager").AddComponent<Listener>();
  void TearDown() override {
    Application::Reset();
    Screen::Reset();
  }
};
}  // namespace

TEST_F(ApplicationFixture, AddressesAndIntentsAreRecordedNotFollowed) {
  ScopedLogCapture log;
  EXPECT_TRUE(Application::OpenURL("https://store.example/app/com.kavonel.zurazor"));
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Application.OpenURL: https://store.example/app/com.kavonel.zurazor"));
  // In turn: nothing at all, no scheme, a space in the host, a scheme that starts with a digit,
  // and a line break.
  for (const char* bad : {"", "no scheme here", "https://a b", "1http://x", "https://x\n/evil"}) EXPECT_FALSE(Application::OpenURL(bad)) << bad;
  EXPECT_EQ(Application::openedUrls(), std::vector<std::string>{"https://store.example/app/com.kavonel.zurazor"});

  // The review intent fails when the store app is missing.
  Intent review{Application::kActionEdit, "bazaar://details?id=com.kavonel.zurazor", "com.farsitel.bazaar"};
  Application::SetAppInstalled("com.farsitel.bazaar", false);
  EXPECT_FALSE(Application::StartIntent(review));
  Application::SetAppInstalled("com.farsitel.bazaar", true);
  EXPECT_TRUE(Application::StartIntent(review));
  // Only the second attempt is recorded; the one refused for the missing app is not.
  ASSERT_EQ(Application::startedIntents().size(), 1u);
  EXPECT_EQ(Application::startedIntents()[0], review);
}

TEST_F(ApplicationFixture, QuitFrameRateAndPauseGoThroughTheEngine) {
  Application::SetTargetFrameRate(60);
  EXPECT_EQ(eng.time().targetFrameRate, 60);
  eng.Step(1.0f / 60);  // the listener starts

  Application::SetPaused(true);
  Application::SetPaused(true);  // a repeat changes nothing
  Application::SetPaused(false);
  // Three calls but two entries, since only a change of state is passed on.
  EXPECT_EQ(listener.pauses, (std::vector<bool>{true, false}));

  Application::Quit();
  // No step is needed: the engine, the static flag and the component all know of it when Quit
  // returns.
  EXPECT_TRUE(eng.quitRequested());
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_TRUE(listener.quit);
}

TEST_F(ApplicationFixture, ScreenResolutionCanBeLoweredButNotBelowOnePixel) {
  Screen::SetDevice(1440, 3040, 560);
  EXPECT_EQ(Screen::currentResolution(), (Resolution{1440, 3040, 60}));
  // The quality benchmark's 0.7 scale on this display.
  EXPECT_TRUE(Screen::SetResolution(static_cast<int>(1440 * 0.7), static_cast<int>(3040 * 0.7), true, 60));
  // 0.7 has no exact double, so 1440 * 0.7 falls just below 1008 and the cast cuts it to 1007.
  EXPECT_EQ(Screen::width(), 1007);
  EXPECT_EQ(Screen::height(), 2128);
  EXPECT_FLOAT_EQ(Screen::dpi(), 560);
  ScopedLogCapture log;
  EXPECT_FALSE(Screen::SetResolution(0, 100, true));
  // A refused size leaves the earlier one in force.
  EXPECT_EQ(Screen::width(), 1007);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "refused"));
}
