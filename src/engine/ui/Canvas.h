#pragma once
// The root of an interface layer. A screen-space canvas covers the screen: its rectangle is the
// screen in canvas units (pixels ÷ scaleFactor) and world positions below it are screen pixels.
// A world-space canvas is placed like any object; touches reach it only through screenToCanvas.
//
// Draw order: canvases by sortingOrder (equal orders in creation order), and within a canvas the
// hierarchy depth first, a parent before its children and children in sibling order, so a later
// sibling is drawn over an earlier one. A canvas below another one belongs to it unless it has
// overrideSorting, in which case it sorts on its own.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// One widget as a renderer draws it, in draw order.
struct UiDrawItem {
  Handle<Graphic> graphic;
  Handle<Object> canvas;  // the canvas it sorts with
  int sortingOrder = 0;
  int order = 0;          // position in the whole list
  Rect rect;              // world rectangle (screen pixels under a screen-space canvas)
  Color color;            // the widget's colour and tint, alpha times its canvas groups' alpha
  bool clipped = false;   // drawn only inside clipRect
  Rect clipRect;
  bool raycastable = false;  // a touch can stop on it
};

class Canvas : public Component {
 public:
  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool on) { overrideSorting_ = on; }

  // The screen in pixels (Screen's resolution, followed whenever canvases are placed) and the
  // pixels per canvas unit (screen-space canvases).
  Vec2 pixelSize() const;
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  // For a world-space canvas: turns a screen point into the canvas's world plane (nothing when the
  // point misses it). Without it the canvas takes no touches.
  using ScreenToWorld = std::function<std::optional<Vec2>(Vec2 screenPoint)>;
  void SetScreenToWorld(ScreenToWorld convert) { screenToWorld_ = std::move(convert); }
  std::optional<Vec2> ScreenToCanvasWorld(Vec2 screenPoint) const;

  // The camera that draws the canvas (the scene's main camera, for the screens' canvas); empty
  // for none.
  const Handle<Camera>& worldCamera() const { return worldCamera_; }
  void SetWorldCamera(Handle<Camera> camera) { worldCamera_ = std::move(camera); }

  // True for a canvas with no canvas above it.
  bool isRootCanvas() const;
  // True when this canvas sorts on its own (a root canvas, or one with overrideSorting).
  bool sortsOnItsOwn() const;

  // Places screen-space canvases on the screen (at its current resolution) and brings every
  // rectangle up to date. Drawing and interface touches do this first.
  static void ForceUpdateCanvases(Engine& engine);
  // Every visible widget of every canvas, in draw order (back to front).
  static std::vector<UiDrawItem> BuildDrawList(Engine& engine);

 protected:
  void Awake() override;

 private:
  void ApplyScreenPlacement();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera_;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1;
  ScreenToWorld screenToWorld_;
};

}  // namespace engine
