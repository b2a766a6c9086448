// The game from its first scene to the menu, on a fresh save and on the save that run left: in
// this process, stepped headless, and as the built program, stopped with Ctrl-C.

#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"
#include "menu/scene/MenuScene.h"
#include "level_screen/popups/Popup_LevelData.h"
#include "foundation/navigation/ClientCoordinator.h"

#include "engine/scene/SceneDump.h"
#include "engine/ui/Button.h"

#include "desktop/RasterTarget.h"
#include "desktop/SdlSession.h"

#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <csignal>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using startuptest::GameStartTest;
using Ulvren::Tabs;

TEST_F(GameStartTest, TheGameStartsToTheMenuOnAFreshSaveAndOnAnExistingOne) {
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(engine->activeSceneName(), SceneNames::sMainMenu);
  EXPECT_EQ(tabs.tabs, std::vector<Tabs>{Tabs::Garage});
  EXPECT_EQ(Sent("attribution", "token"), (std::vector<std::string>{"tok-first", "tok-tutorial"}));
  EXPECT_TRUE(save().GetBool(StartGameLoadingScreen::playerStartedKey).value);

  ASSERT_TRUE(StartGame());
  EXPECT_EQ(engine->activeSceneName(), SceneNames::sMainMenu);
  EXPECT_EQ(tabs.tabs, std::vector<Tabs>{Tabs::Garage});
  EXPECT_EQ(Sent("attribution", "token"), std::vector<std::string>{"tok-open"});
  EXPECT_EQ(save().GetInt("currencyCoin").value, 100);
}

TEST_F(GameStartTest, TheMenuShowsItsHeaderAndTabsAndTheStartUpScreenGoes) {
  MenuScene::AddToGame();
  ASSERT_TRUE(StartGame());
  engine->StepFrames(30);
  const std::string dump = engine::DumpScene(*engine);
  for (const char* part : {"MainMenuManager: coins=100 hearts=5 wrenches=0", "TabHandler: tabs=CampaignMap,Garage,Shop active=Garage",
                           "Header (active)", "Coins (active)", "Hearts (active)", "Wrenches (active)", "TabBar",
                           "CampaignMapButton", "GarageButton", "ShopButton", "Tab_CampaignMap", "Tab_Garage (active)",
                           "Tab_Shop", "GameVersionController", "GarageManager: stage=GARAGE-STAGE-GrandpaCar"})
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
  // The first tab reported that it opened: the start-up screen and its bar are gone.
  EXPECT_EQ(dump.find("StartGameLoadingScreen"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("LoadingBar"), std::string::npos) << dump;
}

// A new player starts in the garage, its tab bar in sight with the shop and the map locked: the garage's
// intro is read through, the first quest done, and its play button starts the first level.
TEST_F(GameStartTest, AStartedGameReachesALevelFromTheGaragesPlayButton) {
  MenuScene::AddToGame();
  ASSERT_TRUE(StartGame());
  engine->StepFrames(30);
  // The tab bar is in sight, its shop and map locked.
  ASSERT_NE(engine->Find("TabBar"), nullptr);
  EXPECT_TRUE(engine->Find("TabBar")->activeInHierarchy());
  ASSERT_TRUE(engine->RunUntil(
      [&] {
        for (const char* name : {"NextButton", "OkButton", "DoButton", "QuestButton"})
          if (engine::Object* button = engine->Find(name); button != nullptr && button->GetComponent<engine::Button>()->Click()) break;
        return engine->Find("PlayButton") != nullptr;
      },
      1200));
  ASSERT_TRUE(engine->Find("PlayButton")->GetComponent<engine::Button>()->Click());
  // The level's popup opens a frame later; its play button starts the level.
  Popup_LevelData* popup = nullptr;
  ASSERT_TRUE(engine->RunUntil([&] {
    ClientCoordinator* screens = ClientCoordinator::Instance();
    for (Popup* p : screens != nullptr ? screens->popups() : std::vector<Popup*>{})
      if ((popup = dynamic_cast<Popup_LevelData*>(p)) != nullptr) return true;
    return false;
  }, 30));
  engine::Object* play = popup->playLevelBigButton.Get();
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->GetComponent<engine::Button>()->Click());
  EXPECT_TRUE(engine->RunUntil([&] { return engine->activeSceneName() == SceneNames::sGame; }, 600));
}

// One run of the built program in `home` with `args`: started and, unless it ends by itself
// (`untilItEnds`), left to reach the menu and stopped with SIGINT.
struct ProgramRun {
  bool reachedMenu = false;
  int exitStatus = -1;
  std::string output;
};

ProgramRun RunProgram(const std::filesystem::path& home, std::vector<std::string> args = {"--headless"},
                      bool untilItEnds = false) {
  ProgramRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // No display either: the program must not need one.
    if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 &&
        entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  for (const char* kind : {"DATA", "CONFIG", "STATE", "CACHE"})
    env.push_back(std::string("XDG_") + kind + "_HOME=" + (home / kind).string());
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = ZURAZOR_PROGRAM;
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return run;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool signalled = false;
  char buffer[4096];
  while (true) {
    pollfd fd{pipeFds[0], POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;  // the program has gone
      run.output.append(buffer, static_cast<size_t>(n));
    }
    if (!untilItEnds && !signalled && run.output.find("start-up: the menu is loaded") != std::string::npos) {
      run.reachedMenu = true;
      kill(pid, SIGINT);
      signalled = true;
    }
    if (std::chrono::steady_clock::now() > deadline && !signalled) {
      kill(pid, SIGKILL);
      signalled = true;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

TEST(Program, RunsToTheMenuAndStopsCleanlyOnCtrlC) {
  engine::ScopedTemporaryFolder home;
  ProgramRun fresh = RunProgram(home.path());
  EXPECT_TRUE(fresh.reachedMenu) << fresh.output;
  EXPECT_EQ(fresh.exitStatus, 0) << fresh.output;
  EXPECT_NE(fresh.output.find("attribution event: first_app_open"), std::string::npos);
  EXPECT_NE(fresh.output.find("zurazor: stopped cleanly"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(home.path() / "DATA" / "zurazor" / "save.json"));

  ProgramRun existing = RunProgram(home.path());
  EXPECT_TRUE(existing.reachedMenu) << existing.output;
  EXPECT_EQ(existing.exitStatus, 0) << existing.output;
  EXPECT_NE(existing.output.find("attribution event: app_open"), std::string::npos);
  EXPECT_EQ(existing.output.find("first_app_open"), std::string::npos);
}

TEST(Program, DrawsTheAskedLevelOffScreenIntoAPicture) {
  engine::ScopedTemporaryFolder home;
  const std::filesystem::path picture = home.path() / "level0.png";
  ProgramRun run = RunProgram(home.path(), {"--level", "0", "--frames", "120", "--screenshot", picture.string()}, true);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("zurazor: starting level 0"), std::string::npos) << run.output;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.output;

  desktop::SdlSession sdl(false);
  desktop::SurfacePtr drawn = desktop::LoadPng(picture);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->w, 1080);
  EXPECT_EQ(drawn->h, 1920);
  // The board: many colours, and more than a third of the picture away from the background.
  std::set<uint32_t> colours;
  const uint32_t background = static_cast<const uint32_t*>(drawn->pixels)[0];
  int board = 0, sampled = 0;
  for (int y = 0; y < drawn->h; y += 8)
    for (int x = 0; x < drawn->w; x += 8) {
      const uint32_t p = static_cast<const uint32_t*>(drawn->pixels)[static_cast<size_t>(y) * static_cast<size_t>(drawn->pitch / 4) + static_cast<size_t>(x)];
      colours.insert(p);
      board += p != background ? 1 : 0;
      ++sampled;
    }
  EXPECT_GT(colours.size(), 8u);
  EXPECT_GT(board, sampled / 3);
}

TEST(Program, DrawsTheMenuOffScreenIntoAPicture) {
  engine::ScopedTemporaryFolder home;
  const std::filesystem::path picture = home.path() / "menu.png";
  ProgramRun run = RunProgram(home.path(), {"--frames", "900", "--screenshot", picture.string()}, true);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.output;
  desktop::SdlSession sdl(false);
  desktop::SurfacePtr drawn = desktop::LoadPng(picture);
  ASSERT_TRUE(drawn);
  // The header at the top and the tab bar at the bottom are drawn over the tab.
  const auto pixel = [&](int x, int y) {
    return static_cast<const uint32_t*>(drawn->pixels)[static_cast<size_t>(y) * static_cast<size_t>(drawn->pitch / 4) + static_cast<size_t>(x)];
  };
  std::set<uint32_t> colours;
  for (int y = 0; y < drawn->h; y += 16)
    for (int x = 0; x < drawn->w; x += 16) colours.insert(pixel(x, y));
  EXPECT_GT(colours.size(), 6u);
  EXPECT_NE(pixel(540, 1900), pixel(540, 960));
}

// A player whose open level is 22 meets the Lucky Bonus panel on entering the menu, drawn over it.
TEST(Program, DrawsTheLuckyBonusPanelForAPlayerAtLevelTwentyThree) {
  engine::ScopedTemporaryFolder home;
  const std::filesystem::path folder = home.path() / "DATA" / "zurazor";
  std::filesystem::create_directories(folder);
  nlohmann::json save = {{"format", "zurazor-save"}, {"version", 1}, {"values", {
      {"PLAYER-STARTED-THE-GAME", {{"type", "bool"}, {"value", true}}},
      {"GAME-PROGRESS", {{"type", "json"}, {"value", {{"bossLevelToBeat", 29}, {"levelProgress", nlohmann::json::object()},
                                                      {"loseCount", 0}, {"loseLevelProgress", nlohmann::json::object()},
                                                      {"loseLevelProgresswithHelp", nlohmann::json::object()}, {"openLevel", 22}}}}}}}};
  std::ofstream(folder / "save.json") << save.dump();
  const std::filesystem::path picture = home.path() / "lucky.png";
  ProgramRun run = RunProgram(home.path(), {"--frames", "1000", "--screenshot", picture.string()}, true);
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find("Panel_LuckyBonus"), std::string::npos) << run.output;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.output;
  desktop::SdlSession sdl(false);
  desktop::SurfacePtr drawn = desktop::LoadPng(picture);
  ASSERT_TRUE(drawn);
  // Beside the board the panel's own background shows (#304D78).
  const uint32_t value = static_cast<const uint32_t*>(drawn->pixels)[static_cast<size_t>(720) * static_cast<size_t>(drawn->pitch / 4) + 100];
  uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(value, drawn->format, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x30, 0x4D, 0x78}));
}

TEST(Program, WithoutADisplayAWindowIsRefused) {
  engine::ScopedTemporaryFolder home;
  ProgramRun run = RunProgram(home.path(), {}, true);
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_NE(run.output.find("no display: use --headless, --screenshot or xvfb-run"), std::string::npos) << run.output;
}

#ifdef ZURAZOR_DEVTOOL
// A debug build draws the developer tool's button over the menu when asked to show its overlay.
TEST(Program, ShowsTheDeveloperToolOverTheMenuInADebugBuild) {
  engine::ScopedTemporaryFolder home;
  const std::filesystem::path plain = home.path() / "plain.png", tool = home.path() / "tool.png";
  ProgramRun without = RunProgram(home.path(), {"--frames", "900", "--screenshot", plain.string()}, true);
  ProgramRun with = RunProgram(home.path(), {"--frames", "900", "--devtool", "--screenshot", tool.string()}, true);
  ASSERT_EQ(without.exitStatus, 0) << without.output;
  ASSERT_EQ(with.exitStatus, 0) << with.output;
  desktop::SdlSession sdl(false);
  desktop::SurfacePtr a = desktop::LoadPng(plain), b = desktop::LoadPng(tool);
  ASSERT_TRUE(a && b);
  int changed = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if (static_cast<const uint32_t*>(a->pixels)[y * a->pitch / 4 + x] != static_cast<const uint32_t*>(b->pixels)[y * b->pitch / 4 + x]) ++changed;
  EXPECT_GT(changed, 1000);  // the "DevTool" button in the top-left corner
}
#else
// A release build carries no developer tool: not even its option.
TEST(Program, AReleaseBuildHasNoDeveloperTool) {
  engine::ScopedTemporaryFolder home;
  ProgramRun run = RunProgram(home.path(), {"--devtool", "--headless"}, true);
  EXPECT_EQ(run.exitStatus, 2) << run.output;
}
#endif

}  // namespace
