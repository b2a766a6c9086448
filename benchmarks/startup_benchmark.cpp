// Start-up to the menu, headless: the start-up scene, the loading screen and the menu's first tab,
// with frames stepped as fast as they compute (the loading screen's animation plays in frame
// time, so its seconds do not count). Goal: below 200 ms of compute on a development machine.
// Then a whole run, start-up and a level played by tapping its start points, and the peak
// resident memory of the program after it. Goal: below 64 MB headless.
// And the frames a player waits through, each timed on its own with the saves written to disk as
// the game writes them: a first start to a usable menu (goal: no frame over 50 ms of work) and a
// returning player's start on what the first one saved (goal: no frame over 20 ms). "x_goal" is
// the longest frame over its goal; the work before the first frame (the boot) is shown beside it.
// ZURAZOR_BUSY_DISK=1 runs those two with another writer keeping the disk busy (a thread writing
// and syncing a large file in the temporary folder), as a phone's disk is while other apps write.
// And what a save costs the frame: one change on a first start's save file, serialised and
// handed to the background writer.

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/GameScenes.h"
#include "foundation/scene/RunningLevel.h"
#include "foundation/services/ServiceLocator.h"
#include "foundation/startup/StartGameLoadingScreen.h"
#include "online/OnlinePlatform.h"
#include "online/ServerConnection.h"
#include "puzzle/core/LevelScene.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/level/LevelRecordLoader.h"
#include "puzzle/level/LevelSettings.h"
#include "puzzle/states/LevelStateManager.h"

#include "engine/device/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Screen.h"
#include "engine/storage/Storage.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct FirstTab {
  bool opened = false;
  void Open(Ulvren::Tabs, const bus::Callback&, bool) { opened = true; }
};

// One run of the game as the program makes it, offline, on a new player's empty folders.
class GameRun {
 public:
  // On a fresh set of folders, or on those of an earlier run (a returning player).
  explicit GameRun(std::shared_ptr<engine::ScopedStorage> storage = std::make_shared<engine::ScopedStorage>())
      : storage_(std::move(storage)) {
    ResetRun();
    OnlinePlatform::Install(OnlinePlatform::ForDevice());
    LevelScene::AddToGame();
    eng.emplace();
    EventBroker::OnOpenTab.Subscribe(&tab, &FirstTab::Open);
  }
  ~GameRun() {
    eng.reset();
    OnlinePlatform::Install(nullptr);
    ResetRun();
    GameScenes::ClearContent();
  }

  // Frames until the menu asked for its first tab; false when it never did.
  bool StartToMenu(int* frames) {
    GameScenes::Boot(*eng);
    const int first = eng->time().frameCount;
    const bool reached = eng->RunUntil([&] { return tab.opened; }, 60 * 60);
    *frames = eng->time().frameCount - first;
    return reached;
  }

  struct FrameTimes {
    double bootMs = 0;
    std::vector<double> frameMs;
    double worst() const { return frameMs.empty() ? 0 : *std::max_element(frameMs.begin(), frameMs.end()); }
  };
  // As StartToMenu, timing the boot and every frame on its own.
  bool TimedStartToMenu(FrameTimes& times) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto booted = Clock::now();
    GameScenes::Boot(*eng);
    times.bootMs = ms(Clock::now() - booted);
    for (int frame = 0; frame < 60 * 60 && !tab.opened; ++frame) {
      const auto began = Clock::now();
      eng->Step(kFrame);
      times.frameMs.push_back(ms(Clock::now() - began));
    }
    return tab.opened;
  }

  // The first level from the menu, played by tapping its start points until it ends (at most
  // `taps` taps). Answers the frames stepped.
  int PlayFirstLevel(int taps) {
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(0);
    std::vector<engine::Vec2Int> starts;
    if (const auto* settings = dynamic_cast<const LevelSettings*>(read.record.get()))
      for (const GridGameObjects& placed : settings->gridGameObjects)
        if (placed.kindOfGameObject == GridGameObjects::KindOfGameObject::StartPoint) starts.push_back(placed.ObjectLocation);
    GameSceneManager* scenes = GameSceneManager::Instance();
    if (scenes == nullptr || starts.empty()) return 0;
    const int first = eng->time().frameCount;
    scenes->SetTargetLevel(0);
    scenes->LoadGameSceneAt(0);
    auto waiting = [] {
      LevelStateManager* level = LevelStateManager::Instance();
      return level != nullptr && level->currentState == level->WaitStateOfLevelType();
    };
    auto finished = [] {
      LevelStateManager* level = LevelStateManager::Instance();
      return level != nullptr && level->currentState == &level->finishState;
    };
    eng->RunUntil([&] { return waiting() || finished(); }, 60 * 60);
    for (int tap = 0; tap < taps && waiting(); ++tap) {
      LevelStateManager* level = LevelStateManager::Instance();
      engine::Camera* camera = level->mainCamera.Get();
      if (camera == nullptr) break;
      const engine::Vec2Int at = starts[static_cast<size_t>(tap) % starts.size()];
      const engine::Vec2 cell{PuzzleTemplates::kCellPixels / 100.0f, PuzzleTemplates::kCellPixels / 100.0f};
      const engine::Vec3 world{cell.x * static_cast<float>(at.x), -cell.y * static_cast<float>(at.y), 0.0f};
      const engine::Vec3 screen = camera->WorldToScreenPoint(world);
      engine::Input::Get().InjectTouchDown(0, {screen.x, screen.y});
      eng->Step(kFrame);
      engine::Input::Get().InjectTouchUp(0, {screen.x, screen.y});
      eng->Step(kFrame);
      eng->RunUntil([&] { return !waiting(); }, 120);
      eng->RunUntil([&] { return waiting() || finished(); }, 60 * 60);
    }
    return eng->time().frameCount - first;
  }

 private:
  // What a new process starts from.
  static void ResetRun() {
    EventBroker::ResetAllForTests();
    ServiceLocator::Clear();
    ServerConnection::SetSceneFlow({});
    ServerConnection::ResetRunFlags();
    RunningLevel::Clear();
    StartGameLoadingScreen::SetPurchaseServiceFactory({});
    GameSceneManager::set = false;
    engine::Application::Reset();
    engine::Screen::Reset();
    engine::Storage::Reset();
  }

  std::shared_ptr<engine::ScopedStorage> storage_;
  FirstTab tab;

 public:
  std::optional<engine::Engine> eng;
};

void BM_StartUpToMenu(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto run = std::make_unique<GameRun>();
      state.ResumeTiming();
      if (!run->StartToMenu(&frames)) state.SkipWithError("the menu never asked for its first tab");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["simulated_s"] = frames * static_cast<double>(kFrame);
}
BENCHMARK(BM_StartUpToMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void ReportFrames(benchmark::State& state, const char* what, const GameRun::FrameTimes& times, double goalMs) {
  state.counters["worst_frame_ms"] = times.worst();
  state.counters["x_goal"] = times.worst() / goalMs;
  state.counters["frames_over_goal"] = static_cast<double>(
      std::count_if(times.frameMs.begin(), times.frameMs.end(), [&](double f) { return f > goalMs; }));
  state.counters["frames"] = static_cast<double>(times.frameMs.size());
  state.counters["boot_ms"] = times.bootMs;
  std::vector<double> sorted = times.frameMs;
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("%s: boot %.1f ms, longest frames", what, times.bootMs);
  for (size_t i = 0; i < std::min<size_t>(5, sorted.size()); ++i) std::printf(" %.1f", sorted[i]);
  std::printf(" ms of %zu\n", sorted.size());
}

// With ZURAZOR_BUSY_DISK set, a thread that writes and syncs 64 MB again and again while it lives.
class BusyDisk {
 public:
  BusyDisk() {
    if (std::getenv("ZURAZOR_BUSY_DISK") == nullptr) return;
    file_ = std::filesystem::temp_directory_path() / ("zurazor-busy-disk-" + std::to_string(::getpid()));
    thread_ = std::thread([this] {
      std::vector<char> block(1 << 20, 'x');
      while (!stop_) {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        for (int i = 0; i < 64 && !stop_; ++i)
          if (::write(fd, block.data(), block.size()) < 0) break;
        ::fsync(fd);
        ::close(fd);
      }
    });
  }
  ~BusyDisk() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }

 private:
  std::filesystem::path file_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// A new player's first start: what it saves is written as the game writes it, inside frames.
void BM_FirstStartFrames(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BusyDisk busy;
  GameRun::FrameTimes worst;
  for (auto _ : state) {
    GameRun run;
    GameRun::FrameTimes times;
    if (!run.TimedStartToMenu(times)) state.SkipWithError("the menu never asked for its first tab");
    if (times.worst() >= worst.worst()) worst = times;
  }
  ReportFrames(state, "first start", worst, 50);
}
BENCHMARK(BM_FirstStartFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same player back: a start on the folders the first start left.
void BM_ReturningStartFrames(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  BusyDisk busy;
  GameRun::FrameTimes worst;
  for (auto _ : state) {
    state.PauseTiming();
    auto storage = std::make_shared<engine::ScopedStorage>();
    {
      GameRun first(storage);
      GameRun::FrameTimes ignored;
      if (!first.TimedStartToMenu(ignored)) state.SkipWithError("the first start never reached the menu");
      first.eng->StepFrames(60);
    }
    state.ResumeTiming();
    GameRun run(storage);
    GameRun::FrameTimes times;
    if (!run.TimedStartToMenu(times)) state.SkipWithError("the menu never asked for its first tab");
    if (times.worst() >= worst.worst()) worst = times;
  }
  ReportFrames(state, "returning start", worst, 20);
}
BENCHMARK(BM_ReturningStartFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

// One change on the save file of a first start, as a frame makes it: the value set, the whole
// file serialised and handed to the background writer (the write itself is off the frame).
void BM_SaveChangeOnTheFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  auto storage = std::make_shared<engine::ScopedStorage>();
  {
    GameRun first(storage);
    int frames = 0;
    if (!first.StartToMenu(&frames)) state.SkipWithError("the first start never reached the menu");
    first.eng->StepFrames(60);
  }
  engine::SaveFile& save = engine::Storage::Save();
  int coins = 0;
  for (auto _ : state) save.SetInt("currencyCoin", ++coins);
  save.Flush();
  state.counters["keys"] = static_cast<double>(save.Keys().size());
}
BENCHMARK(BM_SaveChangeOnTheFrame)->Unit(benchmark::kMicrosecond);

// Peak resident memory of the whole program, in MB.
double PeakResidentMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_RunThroughStartUpAndALevel(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  int frames = 0;
  for (auto _ : state) {
    GameRun run;
    int startFrames = 0;
    if (!run.StartToMenu(&startFrames)) state.SkipWithError("the menu never asked for its first tab");
    frames = startFrames + run.PlayFirstLevel(20);
  }
  state.counters["frames"] = frames;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  std::printf("peak resident memory after start-up and a level: %.1f MB\n", PeakResidentMegabytes());
}
BENCHMARK(BM_RunThroughStartUpAndALevel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
