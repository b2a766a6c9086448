/*
 * Places screen-space root canvases on the screen and flattens the object hierarchy into one
 * back-to-front list of widgets. BuildDrawList refreshes placement and rectangles, then walks each
 * canvas that sorts on its own, carrying alpha, touch blocking and clipping down the tree. Visit
 * leaves out nested canvases that get a walk of their own, so their widgets are not listed twice.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/rendering/Screen.h"

#include <algorithm>

namespace engine {

void Canvas::Awake() {
  RectTransform::Of(gameObject());
  engine().Service<EventSystem>();
  ApplyScreenPlacement();
}

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  ApplyScreenPlacement();
}

Vec2 Canvas::pixelSize() const {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::SetScaleFactor(float factor) {
  // Zero or less becomes 1, because placement divides by the factor.
  scaleFactor_ = factor > 0 ? factor : 1.0f;
  ApplyScreenPlacement();
}

bool Canvas::isRootCanvas() const {
  for (Object* o = gameObject().parent(); o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

bool Canvas::sortsOnItsOwn() const { return overrideSorting_ || isRootCanvas(); }

// At 1920 x 1080 pixels and factor 2 the rectangle is 960 x 540 units, scaled by 2 and centred at
// (960, 540), so world positions below it are pixels. World-space and nested canvases keep their
// own placement.
void Canvas::ApplyScreenPlacement() {
  if (renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
  auto& rt = RectTransform::Of(gameObject());
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetPivot({0.5f, 0.5f});
  const Vec2 pixels = pixelSize();
  rt.SetSizeDelta(pixels / scaleFactor_);
  transform().SetLocalScale({scaleFactor_, scaleFactor_, 1});
  transform().SetLocalEulerAngles({});
  // The centre of the screen, in pixels.
  Vec2 centre = pixels / 2;
  transform().SetPosition(Vec3{centre.x, centre.y});
  rt.Sync();
}

// The topmost canvas decides for all canvases nested in it. Under a screen-space root the point is
// returned unchanged, as world units are pixels there.
std::optional<Vec2> Canvas::ScreenToCanvasWorld(Vec2 screenPoint) const {
  const Canvas* root = this;
  for (Object* o = gameObject().parent(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  if (root->renderMode_ != RenderMode::WorldSpace) return screenPoint;
  if (root->screenToWorld_) return root->screenToWorld_(screenPoint);
  return std::nullopt;
}

void Canvas::ForceUpdateCanvases(Engine& engine) {
  // Canvases come first, so the other rectangles are synced against the current screen size.
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) c->ApplyScreenPlacement();
  for (RectTransform* r : engine.FindObjectsOfType<RectTransform>()) r->Sync();
}

namespace {

// State inherited on the way down. It is passed by value, so what one child changes does not reach
// its siblings.
struct Walk {
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;
};

void Visit(Object& o, Walk w, Object& canvasObject, int sortingOrder, bool isRoot, std::vector<UiDrawItem>& out) {
  if (!o.activeInHierarchy()) return;
  // The root is exempt, or its walk would end at once. A disabled nested canvas does not stop the
  // walk, so its widgets are drawn with the canvas above.
  if (!isRoot)
    if (auto* c = o.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->sortsOnItsOwn()) return;
  // BuildDrawList has already counted the root's own groups; counting them again would turn an
  // alpha of 0.5 into 0.25.
  if (!isRoot) {
    bool stop = false;
    float groupAlpha = 1;
    bool groupBlocks = true;
    for (auto* g : o.GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      groupAlpha *= g->alpha();
      groupBlocks = groupBlocks && g->blocksRaycasts();
      stop = stop || g->ignoreParentGroups();
    }
    // With 0.5 inherited and a group alpha of 0.8 the result is 0.4, or 0.8 when a group here
    // ignores its parents.
    w.alpha = stop ? groupAlpha : w.alpha * groupAlpha;
    w.blocks = stop ? groupBlocks : w.blocks && groupBlocks;
    for (auto* m : o.GetComponents<RectMask>()) {
      if (!m->isActiveAndEnabled()) continue;
      w.clip = w.clipped ? RectMask::Intersect(w.clip, m->ClipRect()) : m->ClipRect();
      w.clipped = true;
    }
  }
  for (Graphic* g : o.GetComponents<Graphic>()) {
    if (!g->isActiveAndEnabled()) continue;
    UiDrawItem item;
    item.graphic = MakeHandle(g);
    item.canvas = canvasObject.handle();
    item.sortingOrder = sortingOrder;
    item.rect = g->DrawRect();
    item.color = g->drawColor();
    item.color.a *= w.alpha;
    item.clipped = w.clipped;
    item.clipRect = w.clip;
    item.raycastable = g->raycastTarget() && w.blocks;
    out.push_back(item);
  }
  auto children = o.children();
  for (Object* child : children) Visit(*child, w, canvasObject, sortingOrder, false, out);
}

}  // namespace

std::vector<UiDrawItem> Canvas::BuildDrawList(Engine& engine) {
  ForceUpdateCanvases(engine);
  std::vector<Canvas*> roots;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled() && c->sortsOnItsOwn()) roots.push_back(c);
  // The stable sort keeps canvases of equal order in the order they were found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });

  std::vector<UiDrawItem> out;
  for (Canvas* c : roots) {
    // What the groups and masks above the canvas say applies to it too.
    Walk w;
    Object& o = c->gameObject();
    auto effect = CanvasGroup::Combined(o);
    w.alpha = effect.alpha;
    w.blocks = effect.blocksRaycasts;
    w.clipped = RectMask::Combined(o, w.clip);
    Visit(o, w, o, c->sortingOrder(), true, out);
  }
  for (size_t i = 0; i < out.size(); ++i) out[i].order = static_cast<int>(i);
  return out;
}

}  // namespace engine
