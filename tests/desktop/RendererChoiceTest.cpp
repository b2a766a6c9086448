// Which renderer draws the window: what is asked wins over what the machine looks like, and a
// machine without a GPU is drawn in software, with no OpenGL loaded.

#include "desktop/RendererChoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace {

using desktop::ChooseRenderer;
using desktop::ProbeGpu;

TEST(RendererChoice, WhatIsAskedThenWhatTheMachineHas) {
  struct Case {
    bool softwareAsked;
    const char* hint;
    std::optional<bool> gpu;
    bool software;
  };
  const Case cases[] = {
      // Nothing asked: the machine decides; a platform that is not probed keeps the accelerated one.
      {false, "", false, true},
      {false, "", true, false},
      {false, "", std::nullopt, false},
      // --software wins over everything.
      {true, "", true, true},
      {true, "opengl", true, true},
      // SDL_RENDER_DRIVER wins over the probe, in either direction; SDL compares driver names
      // without case.
      {false, "software", true, true},
      {false, "SOFTWARE", std::nullopt, true},
      {false, "opengl", false, false},
      {false, "opengles2", false, false},
  };
  for (const Case& c : cases) {
    const desktop::RendererChoice choice = ChooseRenderer({c.softwareAsked, c.hint, c.gpu});
    const std::string what = std::string(c.softwareAsked ? "--software " : "") + "hint '" + c.hint + "' gpu " +
                             (c.gpu ? (*c.gpu ? "yes" : "no") : "unknown");
    EXPECT_EQ(choice.software, c.software) << what;
    EXPECT_FALSE(choice.reason.empty()) << what;
  }
}

#if defined(__linux__)
TEST(RendererChoice, ProbeLooksForARenderNodeOrNvidiasControlDevice) {
  const std::filesystem::path dev = std::filesystem::path(::testing::TempDir()) / "renderer-choice-dev";
  std::filesystem::remove_all(dev);
  auto touch = [&](const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file).put('\n');
  };
  EXPECT_EQ(ProbeGpu(dev), false) << "no /dev at all";
  std::filesystem::create_directories(dev / "dri");
  touch(dev / "dri" / "card0");  // a display controller alone draws nothing
  EXPECT_EQ(ProbeGpu(dev), false);
  touch(dev / "dri" / "renderD128");
  EXPECT_EQ(ProbeGpu(dev), true);
  if (::geteuid() != 0) {  // the superuser may open anything
    std::filesystem::permissions(dev / "dri" / "renderD128", std::filesystem::perms::owner_read);
    EXPECT_EQ(ProbeGpu(dev), false) << "a render node this user may not open draws nothing";
  }
  std::filesystem::remove(dev / "dri" / "renderD128");
  touch(dev / "nvidiactl");
  EXPECT_EQ(ProbeGpu(dev), true);
  std::filesystem::remove_all(dev);
}
#endif

}  // namespace
