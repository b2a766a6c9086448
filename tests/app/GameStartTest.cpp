// The game from its first scene to the menu, on a fresh save and on the save that run left: in
// this process, stepped headless, and as the built program, stopped with Ctrl-C.

#include "foundation/navigation/SceneNames.h"
#include "foundation/startup/StartupFixture.h"

#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

// One run of the built program in `home`: started, left to reach the menu, stopped with SIGINT.
struct ProgramRun {
  bool reachedMenu = false;
  int exitStatus = -1;
  std::string output;
};

ProgramRun RunProgram(const std::filesystem::path& home) {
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
    if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0) env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  for (const char* kind : {"DATA", "CONFIG", "STATE", "CACHE"})
    env.push_back(std::string("XDG_") + kind + "_HOME=" + (home / kind).string());
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = ZURAZOR_PROGRAM;
  std::string headless = "--headless";
  char* argv[] = {program.data(), headless.data(), nullptr};

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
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
    if (!signalled && run.output.find("start-up: the menu is loaded") != std::string::npos) {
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

}  // namespace
