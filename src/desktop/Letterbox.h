#pragma once
// Where the emulated phone screen sits in a window (or any picture) of another size: scaled to
// fit whole, centred, with bars on the two sides that are left over. Screen points are the
// engine's (pixels, origin bottom left, y up); target points are the window's (origin top left,
// y down). No SDL here: the window, the presenter and the input bridge all place the screen
// through this one rule.

#include "engine/core/Math.h"

#include <optional>

namespace desktop {

struct Letterbox {
  engine::Vec2Int screen;   // the engine's screen size in pixels
  engine::Vec2Int target;   // the window's (or picture's) size in pixels
  float scale = 1;          // target pixels per screen pixel
  engine::Vec2 offset;      // the top-left corner of the screen in the target

  static Letterbox Fit(engine::Vec2Int screenSize, engine::Vec2Int targetSize);

  // A screen point in target coordinates.
  engine::Vec2 ToTarget(engine::Vec2 screenPoint) const;
  // The screen rectangle (x, y = bottom left, in screen pixels) in target coordinates (x, y = top
  // left).
  engine::Rect ToTarget(const engine::Rect& screenRect) const;
  // The screen itself in target coordinates.
  engine::Rect ScreenArea() const;
};

// The screen point under a window point (window coordinates, continuous: the mouse's pixel (x, y)
// is the point (x + 0.5, y + 0.5), its centre), or nothing on the letterbox bars and outside the
// window: the one mapping from the window's coordinates to the engine's.
std::optional<engine::Vec2> WindowToScreen(engine::Vec2 windowPoint, engine::Vec2Int windowSize,
                                           engine::Vec2Int screenSize);

}  // namespace desktop
