/*
 * Keeps a value inside a range and mirrors it in the anchors of a fill and a handle rectangle.
 * Value, range and rounding changes all go through Set, which constrains, stores and redraws
 * before it tells the listeners, so a listener sees the slider already up to date.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

float Slider::Constrain(float v) const {
  // NaN is unequal even to itself, so Set would take it for a change on every call.
  if (std::isnan(v)) v = min_;
  // The limits may be given in reverse: Clamp still gets them in order.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = Clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (Approximately(min_, max_)) return 0;
  return InverseLerp(min_, max_, value_);
}

void Slider::Set(float v, bool notify) {
  v = Constrain(v);
  if (v == value_) {
    // The same value can need a redraw: 5 in 0..10 sits at 0.5, but at 0.25 once the maximum is
    // 20.
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged_(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetNormalizedValue(float t) { Set(LerpUnclamped(min_, max_, Clamp01(t)), true); }

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}

void Slider::SetRange(float min, float max) {
  min_ = min;
  max_ = max;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::SetFillRect(Handle<RectTransform> fill) {
  fill_ = std::move(fill);
  UpdateVisuals();
}

void Slider::SetHandleRect(Handle<RectTransform> handle) {
  handle_ = std::move(handle);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reversed = direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
  bool vertical = direction_ == SliderDirection::BottomToTop || direction_ == SliderDirection::TopToBottom;
  // Only the anchors along the slider's direction change; the other axis keeps its layout.
  auto span = [&](RectTransform& r, float from, float to) {
    Vec2 lo = r.anchorMin(), hi = r.anchorMax();
    if (vertical) {
      lo.y = from;
      hi.y = to;
    } else {
      lo.x = from;
      hi.x = to;
    }
    r.SetAnchors(lo, hi);
  };
  if (RectTransform* f = fill_.Get()) {
    // A reversed bar grows from the far end: at t = 0.25 it spans 0.75 to 1.
    if (reversed)
      span(*f, 1 - t, 1);
    else
      span(*f, 0, t);
  }
  if (RectTransform* h = handle_.Get()) {
    float at = reversed ? 1 - t : t;
    span(*h, at, at);
  }
}

}  // namespace engine
