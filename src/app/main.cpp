// The game's program. By default it opens the game's window: the mouse stands in for touches and
// Escape for the back key. `--headless` runs without one (the log only), `--screenshot` draws off
// screen and writes a picture (see desktop/ProgramOptions.h for every flag). In the window the
// game is heard too (without a sound device it goes on silent). Frames are stepped
// at 60 per second (in real time, except off screen), and Ctrl-C (SIGINT), SIGTERM or closing the
// window ends the run cleanly through the engine's quit notice.

#include "foundation/navigation/SceneNames.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"
#include "foundation/services/ServiceLocator.h"
#include "level_screen/layout/LevelScreenLayout.h"
#include "menu/scene/MenuScene.h"
#include "online/OnlinePlatform.h"
#include "puzzle/core/LevelScene.h"

#include "desktop/AudioBridge.h"
#include "desktop/InputBridge.h"
#include "desktop/Presenter.h"
#include "desktop/ProgramOptions.h"
#include "desktop/RasterTarget.h"
#include "desktop/SdlSession.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"
#include "desktop/Window.h"
#ifdef ZURAZOR_DEVTOOL
#include "desktop/devtool/ImGuiOverlay.h"
#include "online/devtool/DevTool.h"
#endif

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/input/Input.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/time/Clock.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};

// When the program started, as near as the program can tell: before main, once its libraries are in.
const std::chrono::steady_clock::time_point gStarted = std::chrono::steady_clock::now();

void OnStopSignal(int) { stopRequested.store(true); }

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Starts the asked level once start-up has reached the menu (the menu has no screens to start
// one from yet).
class LevelStarter {
 public:
  explicit LevelStarter(std::optional<int> level) : level_(level) {}
  // True once the level has been asked for (or never will be).
  void Update() {
    if (!level_ || done_ || !GameSceneManager::MenuIsActive()) return;
    GameSceneManager* scenes = GameSceneManager::Instance();
    if (scenes == nullptr || scenes->isLoading()) return;
    done_ = true;
    if (static_cast<size_t>(*level_) >= scenes->levelSettings.size() || !scenes->levelSettings[*level_]) {
      engine::Log::Error("zurazor: there is no level {}; the menu stays", *level_);
      return;
    }
    engine::Log::Info("zurazor: starting level {}", *level_);
    scenes->SetTargetLevel(*level_);
    scenes->LoadGameSceneAt(0);
  }

 private:
  std::optional<int> level_;
  bool done_ = false;
};

// What draws the game: a window, or a picture in memory.
struct Drawing {
  std::optional<desktop::Window> window;
  std::optional<desktop::RasterTarget> picture;
  std::unique_ptr<desktop::SpriteSheet> sprites;
  std::unique_ptr<desktop::TextPainter> text;
  std::unique_ptr<desktop::Presenter> presenter;
#ifdef ZURAZOR_DEVTOOL
  std::unique_ptr<desktop::ImGuiOverlay> overlay;
#endif

  SDL_Renderer* renderer() { return window ? window->target().renderer() : picture->renderer(); }
  bool Prepare() {
    desktop::SpriteRules rules = desktop::SpriteRules::Load();
    for (const std::string& e : rules.errors()) engine::Log::Error("{}", e);
    text = std::make_unique<desktop::TextPainter>(renderer());
    sprites = std::make_unique<desktop::SpriteSheet>(renderer(), std::move(rules), text->Font(1, 56));
    presenter = std::make_unique<desktop::Presenter>(renderer(), *sprites, *text);
#ifdef ZURAZOR_DEVTOOL
    overlay = std::make_unique<desktop::ImGuiOverlay>(window ? window->handle() : nullptr, renderer());
#endif
    return true;
  }
  // Draws the frame, the developer overlay over it in a debug build.
  void Draw(engine::Engine& game) {
    presenter->Draw(game);
#ifdef ZURAZOR_DEVTOOL
    overlay->Draw(game);
#endif
  }
  ~Drawing() {
    // Textures and fonts go before the renderer that made them.
#ifdef ZURAZOR_DEVTOOL
    overlay.reset();
#endif
    presenter.reset();
    sprites.reset();
    text.reset();
  }
};

int Run(const desktop::ProgramOptions& options) {
  std::optional<desktop::SdlSession> sdl;
  if (!options.headless) {
    sdl.emplace(options.windowed());
    if (!sdl->ok()) {
      std::fprintf(stderr, "zurazor: SDL cannot start: %s\n", sdl->error().c_str());
      return 1;
    }
  }
  {
    engine::Engine game;
    OnlinePlatform::Install(OnlinePlatform::ForDevice());
    LevelScene::AddToGame();
    LevelScreenLayout::AddToGame();
    MenuScene::AddToGame();
#ifdef ZURAZOR_DEVTOOL
    DevTool::AddToGame();
#endif
    GameScenes::Boot(game);

    Drawing drawing;
    if (options.windowed()) {
      desktop::WindowOptions windowOptions;
      if (options.size) windowOptions.size = *options.size;
      windowOptions.software = options.software;
      if (auto opened = desktop::Window::Open(windowOptions)) drawing.window.emplace(std::move(*opened));
      else return 1;
    } else if (options.offScreen()) {
      const engine::Vec2Int size = options.size.value_or(engine::Vec2Int{engine::Screen::width(), engine::Screen::height()});
      drawing.picture.emplace(desktop::RasterTarget::Surface(size));
      if (!drawing.picture->ok()) return 1;
    }
    const bool draws = drawing.window || drawing.picture;
    if (draws) drawing.Prepare();
#ifdef ZURAZOR_DEVTOOL
    if (draws) drawing.overlay->shown = options.devtool;
#endif
    // Sound goes with the window: off screen and headless runs are not in real time. It opens
    // once the first frame is drawn, and its clips are made in the background; the voices of the
    // frames before are heard from where they have got to.
    std::optional<desktop::AudioBridge> sound;
    desktop::InputBridge bridge(engine::Input::Get());
    LevelStarter starter(options.level);
    engine::Log::Info("zurazor: running{}; Ctrl-C ends the game",
                      drawing.window ? " in a window" : drawing.picture ? " off screen" : "");

    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);
    const std::optional<int> limit = options.FrameLimit();
    const bool realTime = !options.offScreen();
    auto next = Clock::now();
    int frames = 0;
    bool drewFirst = false;
    while (!game.quitRequested()) {
      if (stopRequested.load()) {
        engine::Log::Info("zurazor: stop requested");
        engine::Application::Quit();
        break;
      }
#ifdef ZURAZOR_DEVTOOL
      if (drawing.window) drawing.window->Pump(bridge, [&](const SDL_Event& e) { return drawing.overlay->Handle(e); });
#else
      if (drawing.window) drawing.window->Pump(bridge);
#endif
      starter.Update();
      game.Step(1.0f / 60.0f);
      if (sound) sound->Follow(game.Service<engine::Audio>());
      // With a level asked for, the frames count from its scene on: start-up's length varies.
      if (!options.level || game.activeSceneName() == SceneNames::sGame) ++frames;
      const bool last = limit && frames >= *limit;
      if (drawing.window) {
        drawing.Draw(game);
        drawing.window->Present();
        if (!drewFirst) {
          drewFirst = true;
          engine::Log::Info("zurazor: first frame drawn {} ms after the start",
                            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStarted).count());
          sound.emplace(desktop::ClipSynth::Load());
        }
      } else if (drawing.picture && last) {
        drawing.Draw(game);
      }
      if (last) {
        engine::Log::Info("zurazor: {} frames run", frames);
        break;
      }
      if (!realTime) continue;
      next += kFrame;
      const auto now = Clock::now();
      if (next < now - 10 * kFrame) next = now;  // far behind (a stall): do not rush to catch up
      std::this_thread::sleep_until(next);
    }
    // A run that ends at its frame limit has no quit notice: the saves reach the disk here.
    engine::BackgroundWriter::Get().Flush();
    int status = 0;
    if (drawing.picture) {
      if (drawing.picture->SavePng(options.screenshot)) engine::Log::Info("zurazor: picture written to {}", options.screenshot);
      else status = 1;
    }
    if (draws && !drawing.sprites->missingKeys().empty())
      engine::Log::Warning("zurazor: {} sprites had no picture", drawing.sprites->missingKeys().size());
    ServiceLocator::Clear();
    OnlinePlatform::Install(nullptr);
    if (status != 0) return status;
  }
  engine::Log::Info("zurazor: stopped cleanly");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const desktop::ProgramOptions::Parsed parsed = desktop::ProgramOptions::Parse(arguments);
  if (!parsed.ok()) {
    std::fprintf(stderr, "zurazor: %s\n%s\n", parsed.error.c_str(), desktop::ProgramOptions::Usage());
    return 2;
  }
  if (parsed.options.help) {
    std::printf("%s\n", desktop::ProgramOptions::Usage());
    return 0;
  }
  if (parsed.options.windowed() && !desktop::SdlSession::DisplayAvailable()) {
    std::fprintf(stderr, "no display: use --headless, --screenshot or xvfb-run\n");
    return 2;
  }
  InstallStopSignals();
  engine::Log::AddSink(std::make_shared<engine::ConsoleSink>());
  engine::Clock::Set(std::make_shared<engine::SystemClock>());
  return Run(parsed.options);
}
