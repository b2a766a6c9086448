// The game's program. Until there is a window it runs headless: the log goes to the console, frames
// are stepped at 60 per second in real time, and Ctrl-C (SIGINT) or SIGTERM ends the run cleanly
// through the engine's quit notice.

#include "foundation/scene/GameScenes.h"
#include "foundation/services/ServiceLocator.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "online/OnlinePlatform.h"
#include "puzzle/core/LevelScene.h"

#include "engine/device/Application.h"
#include "engine/time/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested.store(true); }

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main() {
  InstallStopSignals();
  engine::Log::AddSink(std::make_shared<engine::ConsoleSink>());
  engine::Clock::Set(std::make_shared<engine::SystemClock>());
  {
    engine::Engine game;
    OnlinePlatform::Install(OnlinePlatform::ForDevice());
    LevelScene::AddToGame();
    LevelScreenLayout::AddToGame();
    GameScenes::Boot(game);
    engine::Log::Info("zurazor: running; Ctrl-C ends the game");

    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);
    auto next = Clock::now();
    while (!game.quitRequested()) {
      if (stopRequested.load()) {
        engine::Log::Info("zurazor: stop requested");
        engine::Application::Quit();
        break;
      }
      game.Step(1.0f / 60.0f);
      next += kFrame;
      const auto now = Clock::now();
      if (next < now - 10 * kFrame) next = now;  // far behind (a stall): do not rush to catch up
      std::this_thread::sleep_until(next);
    }
    ServiceLocator::Clear();
    OnlinePlatform::Install(nullptr);
  }
  engine::Log::Info("zurazor: stopped cleanly");
  return 0;
}
