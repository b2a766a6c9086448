#pragma once
// The device's screen: the resolution in use, its refresh rate and pixel density. Headless, the
// values are those of the phone being emulated (1080 x 1920 at 60 Hz, 420 dpi, full screen
// unless set otherwise); the game may lower the render resolution with SetResolution.
// Process-wide, like the device itself; tests put it back with Reset().

#include <string>

namespace engine {

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static bool fullScreen();
  static Resolution currentResolution();

  // Sets the render resolution; a refresh rate of 0 keeps the current one. Sizes below 1 are
  // refused (false, logged).
  static bool SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);

  // Emulates another device: its native resolution, pixel density and refresh rate.
  static void SetDevice(int width, int height, float dpi, int refreshRate = 60);
  static void Reset();
};

}  // namespace engine
