#pragma once
// A picture on the interface: a sprite (by name; renderers look it up), a colour and alpha, and
// for bars and round timers a fill amount from 0 to 1 drawn by a fill method from an origin.
// A picture that keeps its aspect draws the largest rectangle of the sprite's proportions that
// fits its own, centred on its pivot.

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  const std::string& sprite() const { return sprite_; }
  // The sprite's name and, when known, its size in pixels (for keeping the aspect).
  void SetSprite(std::string name, Vec2 nativeSize = {});
  Vec2 spriteSize() const { return spriteSize_; }

  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // kept in 0..1
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // Where the fill starts: for Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial fills
  // 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool on) { fillClockwise_ = on; }

  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }

  // Sizes the rectangle to the sprite's pixels (when known).
  void SetNativeSize();

  Rect DrawRect() const override;

 private:
  std::string sprite_;
  Vec2 spriteSize_;
  ImageType type_ = ImageType::Simple;
  float fillAmount_ = 1;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

}  // namespace engine
