#pragma once
// A bar with a value between a minimum and a maximum (kept inside them, rounded when it takes whole
// numbers only). The fill rectangle's anchors follow the value, so a renderer draws the bar from
// its rectangle. Value changes from code tell the listeners; the bars of the game are not dragged.

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/core/Signal.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  SliderDirection direction() const { return direction_; }
  // The value as a fraction from minimum (0) to maximum (1); 0 when the range is empty.
  float normalizedValue() const;

  // Changing the range or the rounding brings the value back inside (and tells the listeners
  // when that changed it).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetRange(float min, float max);
  void SetWholeNumbers(bool on);
  void SetDirection(SliderDirection d);
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);

  Signal<float>& onValueChanged() { return onValueChanged_; }

  void SetFillRect(Handle<RectTransform> fill);
  void SetHandleRect(Handle<RectTransform> handle);

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();

  float min_ = 0, max_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Signal<float> onValueChanged_;
  Handle<RectTransform> fill_;
  Handle<RectTransform> handle_;
};

}  // namespace engine
