#pragma once
// Gives touches to the interface before the board.
//
// In the input phase of every frame, right after Input has its touches, each touch that went down
// is tested against every canvas's widgets, front-most first (see Canvas for the draw order); the
// first raycast-target widget under the point takes it. Such a touch belongs to the interface for
// its whole life: IsPointerOverUI(fingerId) answers true from the frame it went down to the frame
// it ended, whatever it passes over, so board code that checks it at press, hold or release
// ignores it. A touch that went down on the board stays the board's even when it slides over a
// button.
//
// The widget hit, or the nearest object above it with a handler, receives the press: components
// implementing PointerPressHandler get down, up and click (a click when the touch is released over
// the same handler it went down on), components implementing DragHandler get the drag once the
// touch has moved dragThreshold pixels. When a drag starts, a press held by another handler (a
// button inside a scroll view) is let go without a click.

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <map>
#include <vector>

namespace engine {

class Component;
class Engine;
class Graphic;

struct PointerEvent {
  int pointerId = 0;
  Vec2 position;       // screen pixels
  Vec2 delta;          // movement since the last frame
  Vec2 pressPosition;  // where it went down
  Handle<Graphic> pressRaycast;    // the widget it went down on
  Handle<Graphic> currentRaycast;  // the widget under it now (at release)
  bool dragging = false;
  bool eligibleForClick = true;
};

class PointerPressHandler {
 public:
  virtual ~PointerPressHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  // The press ended: released, cancelled, or taken over by a drag.
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // A touch went down on it (it may become a drag).
  virtual void OnInitializePotentialDrag(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

class EventSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The live engine's event system (made on first use; interface widgets make it too).
  static EventSystem& Get();

  // True while the touch of this finger (Input::kMouseFingerId for the mouse) went down on the
  // interface, from its Began frame to its Ended frame.
  bool IsPointerOverUI(int fingerId) const;
  // True when any current touch belongs to the interface.
  bool IsPointerOverUI() const;

  // Widgets that would take a touch at this screen point, front-most first.
  std::vector<Handle<Graphic>> RaycastAll(Vec2 screenPoint) const;
  // The front-most one (an empty handle when the point is over no widget).
  Handle<Graphic> Raycast(Vec2 screenPoint) const;

  // Movement in pixels before a press becomes a drag.
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // When off, touches pass to the board untouched (and no widget gets them).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

 private:
  struct Pointer {
    PointerEvent event;
    bool overUI = false;
    Handle<Component> press;
    Handle<Component> drag;
  };

  void Process();
  void Began(Pointer& p);
  void Moved(Pointer& p);
  void Released(Pointer& p, bool cancelled);
  static Handle<Component> FindPressHandler(const Handle<Graphic>& hit);
  static Handle<Component> FindDragHandler(const Handle<Graphic>& hit);

  Engine& engine_;
  int connection_ = 0;
  std::map<int, Pointer> pointers_;
  float dragThreshold_ = 10;
  bool enabled_ = true;
};

}  // namespace engine
