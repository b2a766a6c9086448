/*
 * Fits a screen of fixed shape into a target of another and converts points both ways. Fit works
 * out one scale and the bars' offset, which the other functions use. Screen points count y upwards
 * from the bottom, target points downwards from the top, so each conversion turns y over.
 */
#include "desktop/Letterbox.h"

#include <algorithm>

namespace desktop {

Letterbox Letterbox::Fit(engine::Vec2Int screenSize, engine::Vec2Int targetSize) {
  Letterbox box;
  box.screen = screenSize;
  box.target = targetSize;
  if (screenSize.x <= 0 || screenSize.y <= 0 || targetSize.x <= 0 || targetSize.y <= 0) {
    box.scale = 0;
    return box;
  }
  const float sx = static_cast<float>(targetSize.x) / static_cast<float>(screenSize.x);
  const float sy = static_cast<float>(targetSize.y) / static_cast<float>(screenSize.y);
  // The smaller ratio lets both sides fit: a 400 by 200 screen in 800 by 600 gets scale 2 and bars
  // of 100 above and below.
  box.scale = std::min(sx, sy);
  box.offset = {(static_cast<float>(targetSize.x) - box.scale * static_cast<float>(screenSize.x)) / 2,
                (static_cast<float>(targetSize.y) - box.scale * static_cast<float>(screenSize.y)) / 2};
  return box;
}

engine::Vec2 Letterbox::ToTarget(engine::Vec2 p) const {
  return {offset.x + p.x * scale, offset.y + (static_cast<float>(screen.y) - p.y) * scale};
}

engine::Rect Letterbox::ToTarget(const engine::Rect& r) const {
  // The upper edge in the screen's terms, y plus height, becomes the target rectangle's y.
  engine::Vec2 topLeft = ToTarget(engine::Vec2{r.x, r.y + r.height});
  return {topLeft.x, topLeft.y, r.width * scale, r.height * scale};
}

engine::Rect Letterbox::ScreenArea() const {
  return ToTarget(engine::Rect{0, 0, static_cast<float>(screen.x), static_cast<float>(screen.y)});
}

std::optional<engine::Vec2> WindowToScreen(engine::Vec2 windowPoint, engine::Vec2Int windowSize,
                                           engine::Vec2Int screenSize) {
  const Letterbox box = Letterbox::Fit(screenSize, windowSize);
  // An empty window or screen has scale 0, which must not reach the divisions below.
  if (box.scale <= 0) return std::nullopt;
  const float x = (windowPoint.x - box.offset.x) / box.scale;
  const float yDown = (windowPoint.y - box.offset.y) / box.scale;
  const float w = static_cast<float>(screenSize.x), h = static_cast<float>(screenSize.y);
  if (x < 0 || x >= w || yDown < 0 || yDown >= h) return std::nullopt;
  return engine::Vec2{x, h - yDown};
}

}  // namespace desktop
