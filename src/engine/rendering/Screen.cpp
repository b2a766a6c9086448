/*
 * Keeps one screen state for the whole process in a function-local static, built on first use and
 * read afresh by each getter. SetResolution refuses bad sizes before touching the state, while
 * SetDevice clamps them and also forces full screen.
 */
#include "engine/rendering/Screen.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct ScreenState {
  Resolution resolution{1080, 1920, 60};
  float dpi = 420;
  bool fullScreen = true;
};
ScreenState& State() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return State().resolution.width; }
int Screen::height() { return State().resolution.height; }
float Screen::dpi() { return State().dpi; }
bool Screen::fullScreen() { return State().fullScreen; }
Resolution Screen::currentResolution() { return State().resolution; }

bool Screen::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  if (width < 1 || height < 1) {
    Log::Warning("Screen resolution {} x {} refused", width, height);
    return false;
  }
  auto& s = State();
  s.resolution.width = width;
  s.resolution.height = height;
  // A negative rate keeps the current one, just as 0 does.
  if (refreshRate > 0) s.resolution.refreshRate = refreshRate;
  s.fullScreen = fullScreen;
  Log::Info("Screen resolution set to {} x {} at {} Hz{}", width, height, s.resolution.refreshRate,
            fullScreen ? ", full screen" : "");
  return true;
}

void Screen::SetDevice(int width, int height, float dpi, int refreshRate) {
  auto& s = State();
  // A size of 0 x 800 becomes 1 x 800, so width and height stay at least 1.
  s.resolution = {width < 1 ? 1 : width, height < 1 ? 1 : height, refreshRate};
  s.dpi = dpi;
  s.fullScreen = true;
}

void Screen::Reset() { State() = ScreenState{}; }

}  // namespace engine
