#pragma once
// A rectangular clipping mask: everything below the object is drawn, and takes touches, only inside
// the object's rectangle less four insets (left, bottom, right, top; positive insets shrink it).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct RectInsets {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const RectInsets&) const = default;
};

class RectMask : public Component {
 public:
  RectInsets padding() const { return padding_; }
  void SetPadding(RectInsets insets) { padding_ = insets; }

  // The clipping rectangle in world space.
  Rect ClipRect() const;

  // The intersection of the clip rectangles of the active masks on `object` and above it;
  // false when no mask applies.
  static bool Combined(const Object& object, Rect& clip);
  static Rect Intersect(Rect a, Rect b);

 protected:
  void Awake() override;

 private:
  RectInsets padding_;
};

}  // namespace engine
