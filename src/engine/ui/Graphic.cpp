/*
 * Ties each widget to its object's RectTransform, which supplies the default drawing rectangle and
 * hit area, and to the nearest Canvas; both geometry queries are virtual so that a subclass can
 * narrow them.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() {
  RectTransform::Of(gameObject());
  // Touches reach widgets through the event system; make sure there is one.
  engine().Service<EventSystem>();
}

// Alpha multiplies too: a colour alpha of 0.8 under a tint alpha of 0.5 draws at 0.4.
Color Graphic::drawColor() const { return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a}; }

RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

Rect Graphic::DrawRect() const { return rectTransform().worldRect(); }

bool Graphic::HitTest(Vec2 worldPoint) const { return rectTransform().Contains(worldPoint); }

}  // namespace engine
