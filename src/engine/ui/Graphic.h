#pragma once
// The base of every drawn interface widget (Image, Text): a colour, a tint set by the widget that
// drives it (a button's pressed look), and whether touches stop on it (raycastTarget).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }

  // A multiplier on the colour, set by Selectables for their normal, pressed and disabled looks.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // Colour times tint: what a renderer draws (before the canvas groups' alpha).
  Color drawColor() const;

  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  RectTransform& rectTransform() const;
  // The nearest canvas above (or on) this object, or nullptr.
  Canvas* canvas() const;

  // The world rectangle a renderer fills (an Image keeping its aspect draws inside it).
  virtual Rect DrawRect() const;
  // True when a touch at this world point lands on the widget.
  virtual bool HitTest(Vec2 worldPoint) const;

 protected:
  void Awake() override;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace engine
