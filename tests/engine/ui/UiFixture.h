#pragma once
// A screen-space canvas of 1080 × 1920 pixels and helpers that place widgets by screen pixels.

#include "engine/ui/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace engine::testing {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Object& o = engine.CreateObject("Canvas");
    canvas = &o.AddComponent<Canvas>();
  }

  // An object whose rectangle covers (x, y, w, h) of its parent's rectangle, measured from the
  // parent's bottom left corner.
  Object& Place(const std::string& name, Object* parent, Rect r) {
    Object& o = engine.CreateObject(name, parent ? parent : &canvas->gameObject());
    auto& rt = RectTransform::Of(o);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({r.width, r.height});
    rt.SetAnchoredPosition({r.x, r.y});
    return o;
  }

  // A raycast-target picture at a screen rectangle.
  Image& Picture(const std::string& name, Rect r, Object* parent = nullptr) {
    Object& o = Place(name, parent, r);
    auto& image = o.AddComponent<Image>();
    image.SetSprite(name);
    return image;
  }

  void Tap(Vec2 p, int finger = 0) {
    Input::Get().InjectTap(finger, p);
    engine.StepFrames(2);
  }

  Engine engine;
  Canvas* canvas = nullptr;
};

}  // namespace engine::testing
