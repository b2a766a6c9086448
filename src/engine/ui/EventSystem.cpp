/*
 * Turns the touches of each input update into press, drag and click calls on interface components.
 * Process keeps one Pointer per finger and leads it through Began, Moved and Released, using the
 * handlers chosen when the finger went down. Hits come from the canvas draw list read backwards,
 * topmost widget first. Send looks its target up again for each call, since an earlier handler may
 * have destroyed it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/input/Input.h"

namespace engine {

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  connection_ = engine_.Service<Input>().updated().Connect([this] { Process(); });
}

// The connected lambda captures `this`, so it must not outlive the event system. Input may already
// be gone, hence the lookup that can give null.
EventSystem::~EventSystem() {
  if (Input* input = engine_.FindService<Input>()) input->updated().Disconnect(connection_);
}

EventSystem& EventSystem::Get() { return Engine::Get().Service<EventSystem>(); }

// Tells where the touch went down, not where it is now: a finger that slides off a widget still
// counts as over the interface.
bool EventSystem::IsPointerOverUI(int fingerId) const {
  auto it = pointers_.find(fingerId);
  return it != pointers_.end() && it->second.overUI;
}

bool EventSystem::IsPointerOverUI() const {
  for (auto& [id, p] : pointers_)
    if (p.overUI) return true;
  return false;
}

// Builds a fresh draw list on each call, which also updates all canvases, so avoid calling it in
// tight loops.
std::vector<Handle<Graphic>> EventSystem::RaycastAll(Vec2 screenPoint) const {
  std::vector<Handle<Graphic>> hits;
  auto items = Canvas::BuildDrawList(engine_);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->raycastable) continue;
    Graphic* g = it->graphic.Get();
    Object* canvasObject = it->canvas.Get();
    if (!g || !canvasObject) continue;
    auto point = canvasObject->GetComponent<Canvas>()->ScreenToCanvasWorld(screenPoint);
    if (!point) continue;
    // An empty clip rectangle hides the widget completely, so it takes no touch.
    if (it->clipped && (it->clipRect.width <= 0 || it->clipRect.height <= 0 || !it->clipRect.Contains(*point)))
      continue;
    if (g->HitTest(*point)) hits.push_back(it->graphic);
  }
  return hits;
}

Handle<Graphic> EventSystem::Raycast(Vec2 screenPoint) const {
  auto hits = RaycastAll(screenPoint);
  return hits.empty() ? Handle<Graphic>() : hits.front();
}

namespace {

// Climbs from the hit widget to the nearest object with an active component of this interface, so
// a touch on a label reaches the button above it.
template <class Interface>
Handle<Component> FindHandler(const Handle<Graphic>& hit) {
  Graphic* g = hit.Get();
  if (!g) return {};
  for (Object* o = &g->gameObject(); o; o = o->parent())
    for (Component* c : o->GetComponents<Component>())
      if (c->isActiveAndEnabled() && dynamic_cast<Interface*>(c)) return MakeHandle(c);
  return {};
}

template <class Interface>
void Send(const Handle<Component>& target, const char* what, void (Interface::*call)(const PointerEvent&),
          const PointerEvent& e) {
  Component* c = target.Get();
  if (!c) return;
  auto* handler = dynamic_cast<Interface*>(c);
  if (!handler) return;
  // Makes the handler's component the running one, so tweens started inside the call are owned by
  // it.
  Engine::RunningScope running(c);
  Engine::Guard(std::string(what) + " of '" + c->name() + "'", [&] { (handler->*call)(e); });
}

}  // namespace

Handle<Component> EventSystem::FindPressHandler(const Handle<Graphic>& hit) { return FindHandler<PointerPressHandler>(hit); }
Handle<Component> EventSystem::FindDragHandler(const Handle<Graphic>& hit) { return FindHandler<DragHandler>(hit); }

void EventSystem::Process() {
  const Input& input = engine_.Service<Input>();
  // Pointers whose touch has gone (it ended last frame) are forgotten.
  std::erase_if(pointers_, [&](const auto& entry) { return input.FindTouch(entry.first) == nullptr; });
  // Pointers are dropped without any closing calls. A finger still down when the system is enabled
  // again has no entry, so it is ignored until its next Began.
  if (!enabled_) {
    pointers_.clear();
    return;
  }
  // A handler may inject or change widgets: work on a copy of this frame's touches.
  auto touches = input.touches();
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Began) {
      Pointer& p = pointers_[t.fingerId];
      p = Pointer{};
      p.event.pointerId = t.fingerId;
      p.event.position = p.event.pressPosition = t.position;
      Began(p);
      continue;
    }
    auto it = pointers_.find(t.fingerId);
    if (it == pointers_.end()) continue;
    Pointer& p = it->second;
    p.event.delta = t.deltaPosition;
    p.event.position = t.position;
    // Movement is handled before the release, so a touch that moves and ends in the same update
    // still delivers its last drag step.
    if (t.deltaPosition != Vec2{}) Moved(p);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) Released(p, t.phase == TouchPhase::Canceled);
  }
}

// A touch that starts off the interface keeps overUI false, and Moved and Released then ignore it
// even if it slides onto a widget.
void EventSystem::Began(Pointer& p) {
  Handle<Graphic> hit = Raycast(p.event.position);
  p.overUI = hit.IsValid();
  if (!p.overUI) return;
  p.event.pressRaycast = p.event.currentRaycast = hit;
  p.press = FindPressHandler(hit);
  p.drag = FindDragHandler(hit);
  Send<DragHandler>(p.drag, "OnInitializePotentialDrag", &DragHandler::OnInitializePotentialDrag, p.event);
  Send<PointerPressHandler>(p.press, "OnPointerDown", &PointerPressHandler::OnPointerDown, p.event);
}

void EventSystem::Moved(Pointer& p) {
  if (!p.overUI || !p.drag.IsValid()) return;
  if (!p.event.dragging) {
    // Measured from the press point, not from the last step. With a threshold of 10, an offset of
    // (6, 8) has length 10 and starts the drag; the same move then also sends OnDrag.
    if ((p.event.position - p.event.pressPosition).magnitude() < dragThreshold_) return;
    p.event.dragging = true;
    Send<DragHandler>(p.drag, "OnBeginDrag", &DragHandler::OnBeginDrag, p.event);
    // The drag takes the touch over from a press held by another handler.
    if (p.press.IsValid() && !(p.press == p.drag)) {
      // Clearing the press means Released sends neither a second OnPointerUp nor a click. A
      // component that handles both press and drag keeps its press.
      p.event.eligibleForClick = false;
      Send<PointerPressHandler>(p.press, "OnPointerUp", &PointerPressHandler::OnPointerUp, p.event);
      p.press.Reset();
    }
  }
  Send<DragHandler>(p.drag, "OnDrag", &DragHandler::OnDrag, p.event);
}

void EventSystem::Released(Pointer& p, bool cancelled) {
  if (!p.overUI) return;
  Handle<Graphic> hit = Raycast(p.event.position);
  p.event.currentRaycast = hit;
  if (p.press.IsValid()) {
    Send<PointerPressHandler>(p.press, "OnPointerUp", &PointerPressHandler::OnPointerUp, p.event);
    // Compares handlers, not widgets: going down on a button's icon and up on its label still
    // clicks.
    if (!cancelled && p.event.eligibleForClick && FindPressHandler(hit) == p.press)
      Send<PointerPressHandler>(p.press, "OnPointerClick", &PointerPressHandler::OnPointerClick, p.event);
    p.press.Reset();
  }
  // The drag ends after the press calls, and also when the touch was cancelled.
  if (p.event.dragging) {
    Send<DragHandler>(p.drag, "OnEndDrag", &DragHandler::OnEndDrag, p.event);
    p.event.dragging = false;
  }
}

}  // namespace engine
