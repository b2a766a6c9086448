// The program's command line.

#include "desktop/ProgramOptions.h"

#include <gtest/gtest.h>

namespace {

using desktop::ProgramOptions;

// Checks the command-line parser by feeding ProgramOptions::Parse a table of argument lists and
// comparing the outcome with each row. A row says whether parsing succeeds and, if so, whether a
// window is wanted and how many frames to run. One last command line is then checked for the
// stored values themselves.
TEST(ProgramOptions, FlagsAndTheirMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    bool windowed;
    // Empty means no limit. An explicit --frames wins over the screenshot default: 120 stays 120
    // with --screenshot, which alone gives kScreenshotFrames.
    std::optional<int> frameLimit;
  };
  const Case cases[] = {
      {{}, true, true, std::nullopt},
      {{"--headless"}, true, false, std::nullopt},
      {{"--headless", "--frames", "30"}, true, false, 30},
      {{"--level", "0", "--frames", "120", "--screenshot", "out.png"}, true, false, 120},
      {{"--screenshot", "out.png"}, true, false, ProgramOptions::kScreenshotFrames},
      {{"--size", "720x1280", "--software"}, true, true, std::nullopt},
      {{"--level", "-1"}, false, true, std::nullopt},
      {{"--level"}, false, true, std::nullopt},
      {{"--frames", "0"}, false, true, std::nullopt},
      {{"--frames", "12x"}, false, true, std::nullopt},
      {{"--size", "720"}, false, true, std::nullopt},
      {{"--size", "0x100"}, false, true, std::nullopt},
      {{"--headless", "--screenshot", "a.png"}, false, false, std::nullopt},
      {{"--fullscreen"}, false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    const ProgramOptions::Parsed parsed = ProgramOptions::Parse(c.args);
    EXPECT_EQ(parsed.ok(), c.ok) << line << parsed.error;
    // Rows that expect a mistake stop here, so their windowed and frameLimit columns are never
    // compared.
    if (!parsed.ok() || !c.ok) continue;
    EXPECT_EQ(parsed.options.windowed(), c.windowed) << line;
    EXPECT_EQ(parsed.options.FrameLimit(), c.frameLimit) << line;
  }
  const ProgramOptions::Parsed full = ProgramOptions::Parse({"--level", "3", "--size", "720x1280", "--software"});
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.options.level, 3);
  EXPECT_EQ(full.options.size, (engine::Vec2Int{720, 1280}));
  EXPECT_TRUE(full.options.software);
}

}  // namespace
