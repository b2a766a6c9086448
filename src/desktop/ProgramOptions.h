#pragma once
// The program's command line:
//   (none)                           the game in a window
//   --headless                       no window: the log only, frames stepped in real time
//   --level N                        starts level N (from 0) once start-up reaches the menu
//   --frames K                       quits after K frames (of the level, with --level)
//   --screenshot FILE.png            draws off screen (no window) and writes the last frame;
//                                    120 frames unless --frames says otherwise
//   --size WxH                       the window's (or the picture's) size
//   --software                       draws with SDL's software renderer (without it, the window
//                                    chooses: software when there is no GPU, desktop/RendererChoice.h)
//   --devtool                        (debug builds) shows the developer overlay from the start

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct ProgramOptions {
  static constexpr int kScreenshotFrames = 120;

  bool headless = false;
  std::optional<int> level;
  std::optional<int> frames;
  std::string screenshot;
  std::optional<engine::Vec2Int> size;
  bool software = false;
  bool devtool = false;
  bool help = false;

  // Frames to run before quitting; nothing: until asked to stop.
  std::optional<int> FrameLimit() const;
  // Drawing happens without a window.
  bool offScreen() const { return !screenshot.empty(); }
  // A window is opened.
  bool windowed() const { return !headless && !offScreen(); }

  struct Parsed;
  static Parsed Parse(const std::vector<std::string>& arguments);
  static const char* Usage();
};

struct ProgramOptions::Parsed {
  ProgramOptions options;
  std::string error;  // empty when the line was understood
  bool ok() const { return error.empty(); }
};

}  // namespace desktop
