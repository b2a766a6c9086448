/*
 * Stores what a renderer needs to draw a sprite and, when the aspect is kept, shrinks the widget's
 * world rectangle along one axis to match the sprite's proportions.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void Image::SetSprite(std::string name, Vec2 nativeSize) {
  sprite_ = std::move(name);
  spriteSize_ = nativeSize;
}

// NaN is caught before clamping and becomes 0.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount); }

void Image::SetNativeSize() {
  if (spriteSize_.x > 0 && spriteSize_.y > 0) rectTransform().SetSize(spriteSize_);
}

Rect Image::DrawRect() const {
  Rect r = Graphic::DrawRect();
  if (!preserveAspect_ || spriteSize_.x <= 0 || spriteSize_.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteRatio = spriteSize_.x / spriteSize_.y;
  float rectRatio = r.width / r.height;
  Vec2 pivot = rectTransform().pivot();
  // A 200 by 100 sprite in a 100 by 100 rectangle has ratio 2 against 1, so the height becomes 50.
  if (spriteRatio > rectRatio) {
    float h = r.width / spriteRatio;
    return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
  }
  float w = r.height * spriteRatio;
  return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

}  // namespace engine
