#pragma once
// The building blocks the level screen's layouts share: a box hung at one anchor point of its
// parent, an object stretched over its parent, a picture, a right-to-left label with Persian
// digits, and a handle to a component.

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace LayoutBlocks {

// In reference pixels (1080 × 1920, origin at the bottom left; anchors are fractions of the parent).
struct Box {
  engine::Vec2 anchor;  // where in the parent the box hangs (both anchors at one point)
  engine::Vec2 pivot;   // which point of the box sits there
  engine::Vec2 offset;  // from the anchor point to the pivot
  engine::Vec2 size;
};

inline engine::Object& Place(engine::Engine& e, engine::Object& parent, const std::string& name, const Box& box) {
  engine::Object& o = e.CreateObject(name, &parent);
  engine::RectTransform& rect = engine::RectTransform::Of(o);
  rect.SetAnchors(box.anchor, box.anchor);
  rect.SetPivot(box.pivot);
  rect.SetSizeDelta(box.size);
  rect.SetAnchoredPosition(box.offset);
  return o;
}

inline engine::Object& Stretch(engine::Engine& e, engine::Object& parent, const std::string& name) {
  engine::Object& o = e.CreateObject(name, &parent);
  engine::RectTransform::Of(o).StretchToParent();
  return o;
}

inline engine::Image& Picture(engine::Object& o, const std::string& sprite, engine::Color color = engine::Color::white()) {
  engine::Image& image = o.AddComponent<engine::Image>();
  image.SetSprite(sprite);
  image.SetColor(color);
  return image;
}

inline engine::Text& Label(engine::Object& o, const std::string& text, float size, engine::Color color,
                           engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter) {
  engine::Text& label = o.AddComponent<engine::Text>();
  label.SetDirection(engine::TextDirection::RightToLeft);
  label.SetPersianDigits(true);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(alignment);
  label.SetText(text);
  return label;
}

template <class T>
engine::Handle<T> H(T& component) {
  return engine::MakeHandle(&component);
}

}  // namespace LayoutBlocks
