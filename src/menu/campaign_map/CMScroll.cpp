/*
 * Turns finger movement and bus requests into the height of one plain object, the camera target,
 * and shifts the map picture to match. Positions are first brought to map units through the canvas
 * scale, so drags, limits and button requests share one measure. Update runs the drag before the
 * glide, and LateUpdate then places the content once for both. SetUp needs the builder's handles
 * and a finished canvas layout, since it reads positions and sizes.
 */
#include "menu/campaign_map/CMScroll.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Easing.h"
#include "engine/time/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// Each subscription made here has to be undone in OnDestroy, or the bus would call a destroyed
// object.
void CMScroll::Awake() {
  EventBroker::AddToScrollBlockers.Subscribe(this, &CMScroll::AddToScrollBlockers);
  EventBroker::RemoveFromScrollBlockers.Subscribe(this, &CMScroll::RemoveFromScrollBlockers);
  EventBroker::ReturnButtonRect.Subscribe(this, &CMScroll::ReceiveButtonRectForScroll);
}

void CMScroll::OnDestroy() {
  EventBroker::AddToScrollBlockers.Unsubscribe(this, &CMScroll::AddToScrollBlockers);
  EventBroker::RemoveFromScrollBlockers.Unsubscribe(this, &CMScroll::RemoveFromScrollBlockers);
  EventBroker::ReturnButtonRect.Unsubscribe(this, &CMScroll::ReceiveButtonRectForScroll);
}

void CMScroll::Start() {
  engine::Canvas::ForceUpdateCanvases(engine());
  SetUp();
  if (engine::Object* target = cameraTarget.Get()) _curPosition = target->transform().position();
  PlaceContent();
}

// ---------------------------------------------------------------- measures

float CMScroll::CanvasScale() const {
  const engine::Canvas* canvas = campaignMapCanvas.Get();
  if (canvas == nullptr) return 1.0f;
  const float s = canvas->gameObject().transform().lossyScale().y;
  // CanvasY and WorldPoint divide by this, so a scale of zero or less becomes 1.
  return s > 0 ? s : 1.0f;
}

// Gives canvas units from the canvas's bottom edge, taking the root's position as its centre. With
// a canvas 1920 high, scale 0.5 and centre at world y 480, an object at 240 gives (240 - 480) /
// 0.5 + 960 = 480.
float CMScroll::CanvasY(const engine::Object& object) const {
  const engine::Canvas* canvas = campaignMapCanvas.Get();
  if (canvas == nullptr) return object.transform().position().y;
  engine::Object& root = canvas->gameObject();
  const float height = engine::RectTransform::Of(root).size().y;
  return (object.transform().position().y - root.transform().position().y) / CanvasScale() + height / 2;
}

float CMScroll::HalfView() const {
  const engine::Object* top = topOfTheScreenRectTransfom.Get();
  const engine::Object* bottom = bottomOfTheScreenRectTransfom.Get();
  if (top == nullptr || bottom == nullptr) return 0;
  return (CanvasY(*top) - CanvasY(*bottom)) * 0.5f / pixelsPerUnit;
}

// The content's own position is subtracted, so scrolling does not change the result. This relies
// on the content's pivot being its bottom left corner, as the builder sets it.
engine::Vec3 CMScroll::MapPointOf(const engine::Object& object) const {
  const engine::Object* map = content.Get();
  const float base = map != nullptr ? CanvasY(*map) : 0;
  const float scale = CanvasScale();
  const float baseX = map != nullptr ? map->transform().position().x : 0;
  return {(object.transform().position().x - baseX) / scale / pixelsPerUnit, (CanvasY(object) - base) / pixelsPerUnit, 0};
}

engine::Vec3 CMScroll::WorldPoint(engine::Vec2 screenPoint) const {
  const engine::Canvas* canvas = campaignMapCanvas.Get();
  float y = screenPoint.y;
  float x = screenPoint.x;
  if (canvas != nullptr) {
    engine::Object& root = canvas->gameObject();
    const engine::Vec2 size = engine::RectTransform::Of(root).size();
    const engine::Vec3 centre = root.transform().position();
    y = (screenPoint.y - centre.y) / CanvasScale() + size.y / 2;
    x = (screenPoint.x - centre.x) / CanvasScale() + size.x / 2;
  }
  // The height shown at the view's bottom edge is added. With a half view of 9.6 and the target at
  // 12 that is 2.4, so a finger 500 canvas units up touches 5 + 2.4 = 7.4.
  const float bottomOfView = TargetY() - HalfView();
  return {x / pixelsPerUnit, y / pixelsPerUnit + bottomOfView, 0};
}

float CMScroll::TargetY() const {
  const engine::Object* target = cameraTarget.Get();
  return target != nullptr ? target->transform().position().y : 0;
}

void CMScroll::SetTargetY(float y) {
  if (engine::Object* target = cameraTarget.Get()) {
    engine::Vec3 p = target->transform().position();
    p.y = y;
    target->transform().SetPosition(p);
  }
}

float CMScroll::ClampY(float y) const {
  // A map shorter than the screen has crossed limits: the bottom one holds.
  return std::max(bottomLimit, std::min(y, topLimit));
}

void CMScroll::SetUp() {
  engine::Canvas::ForceUpdateCanvases(engine());
  const engine::Object* tl = tlCameraBorder.Get();
  const engine::Object* tr = trCameraBorder.Get();
  const engine::Object* br = brCameraBorder.Get();
  if (tl == nullptr || tr == nullptr || br == nullptr) {
    engine::Log::Warning("map scroll: the camera borders are missing; the map does not move");
    // Equal limits make ClampY return this one height for any input.
    bottomLimit = topLimit = TargetY();
    return;
  }
  // The builder puts the top markers 100 map pixels below the content's top, and the added unit
  // makes up for it. For a content 4820 pixels high top is 47.2 + 1 = 48.2; a half view of 9.6
  // then allows targets from 9.6 to 38.6.
  const float top = MapPointOf(*tr).y + 1;
  const float bottom = MapPointOf(*br).y;
  const float half = HalfView();
  bottomLimit = bottom + half;
  topLimit = top - half;
}

void CMScroll::PlaceContent() {
  engine::Object* map = content.Get();
  if (map == nullptr) return;
  engine::RectTransform& rect = engine::RectTransform::Of(*map);
  // With a half view of 9.6, a target at 9.6 gives offset 0, the map's bottom edge on the view's;
  // a target at 12 gives -240, the picture moved down.
  rect.SetAnchoredPosition({rect.anchoredPosition().x, (HalfView() - TargetY()) * pixelsPerUnit});
}

// ---------------------------------------------------------------- blockers

void CMScroll::AddToScrollBlockers(int scrollBlockerID) { scrollBlockers.push_back(scrollBlockerID); }

void CMScroll::RemoveFromScrollBlockers(int scrollBlockerID) {
  auto it = std::find(scrollBlockers.begin(), scrollBlockers.end(), scrollBlockerID);
  if (it != scrollBlockers.end()) scrollBlockers.erase(it);
}

bool CMScroll::Blocked() const { return !scrollBlockers.empty(); }

// ---------------------------------------------------------------- every frame

void CMScroll::Update() {
  Drag();
  Glide();
}

void CMScroll::Drag() {
  const engine::Input& input = engine::Input::Get();
  if (input.touchCount() != 1) {
    if (Blocked()) _underInertia = false;
    return;
  }
  if (Blocked()) {
    _underInertia = false;
    return;
  }
  const engine::Touch& touch = input.GetTouch(0);
  engine::Object* target = cameraTarget.Get();
  if (target == nullptr) return;
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      touchStart = WorldPoint(touch.position);
      _underInertia = false;
      // A new touch starts its own movement: a release after its first moved frame glides by
      // that frame's step, not by the distance from wherever the last drag ended.
      _curPosition = target->transform().position();
      _velocity = {};
      break;
    case engine::TouchPhase::Moved: {
      const engine::Vec3 w = WorldPoint(touch.position);
      // touchStart stays fixed during the drag because WorldPoint already includes the target's
      // height. If 7.4 was touched with the target at 12 and the finger now points at 8.4, the
      // target moves to 11 and the finger is over 7.4 again.
      direction = touchStart - w;
      const engine::Vec3 here = target->transform().position();
      const engine::Vec3 next{here.x, ClampY(here.y + direction.y), here.z};
      target->transform().SetPosition(next);
      // Measured after clamping, so a drag held against a limit leaves no speed to glide with.
      _velocity = next - _curPosition;
      _curPosition = next;
      break;
    }
    case engine::TouchPhase::Ended:
      // A finger that rested before the release has Stationary as its last phase and starts no
      // glide.
      if (lastTouchPhase == engine::TouchPhase::Moved) _underInertia = true;
      break;
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Canceled:
      break;
  }
  lastTouchPhase = touch.phase;
}

void CMScroll::Glide() {
  engine::Object* target = cameraTarget.Get();
  if (target == nullptr) return;
  const float z = target->transform().position().z;
  if (_underInertia && _time <= SmoothTime) {
    engine::Vec3 p = target->transform().position() + _velocity;
    p.y = ClampY(p.y);
    target->transform().SetPosition(p);
    // _velocity is a step per frame, and each frame shrinks the already reduced step, so the
    // slowing compounds. The first frame keeps it whole; at 0.2 of 2 seconds share is 0.1, t is
    // 0.19 and 81% is kept.
    const float share = SmoothTime > 0 ? _time / SmoothTime : 1.0f;
    const float t = std::clamp(1.0f - (1.0f - share) * (1.0f - share), 0.0f, 1.0f);
    _velocity = _velocity * (1.0f - t);
    _time += engine().time().smoothDeltaTime;
  } else {
    _underInertia = false;
    // Gives the next glide its full length; a new touch gets here in the same frame, as Drag has
    // just cleared _underInertia.
    _time = 0;
  }
  engine::Vec3 p = target->transform().position();
  if (const engine::Canvas* canvas = campaignMapCanvas.Get()) p.x = canvas->gameObject().transform().position().x;
  p.z = z;
  target->transform().SetPosition(p);
}

// ---------------------------------------------------------------- the glide to a button

void CMScroll::ReceiveButtonRectForScroll(const bus::InterfaceRect& rect) {
  const engine::Object* button = rect.Get();
  if (button == nullptr) return;
  engine::Canvas::ForceUpdateCanvases(engine());
  const float to = ClampY(MapPointOf(*button).y);
  const engine::SaveFile& save = engine::Storage::Save();
  const engine::SaveRead<float> saved = save.GetFloat(cameraTargetKey);
  if (!save.HasKey(cameraTargetKey) || !saved.ok()) {
    SetTargetY(to);
    PlaceContent();
    return;
  }
  SetTargetY(saved.value);
  engine::Canvas::ForceUpdateCanvases(engine());
  const float d = std::abs(to - saved.value);
  engine::Object* target = cameraTarget.Get();
  // With 20 saved, a button at 22 is glided to and one at 35 is jumped to.
  if (target == nullptr || !(d > glideMinDistance && d < glideMaxDistance)) {
    SetTargetY(to);
    PlaceContent();
    return;
  }
  // Keeps the finger and any leftover glide from changing the height while the tween drives it;
  // the id reaches this object's own list through the subscription made in Awake.
  EventBroker::CallAddToScrollBlockers(glideBlockerId);
  engine::Tweens::MoveY(*target, to, buttonGlideSeconds).SetEase(engine::Ease::InOutSine).OnComplete([] {
    EventBroker::CallRemoveFromScrollBlockers(glideBlockerId);
  });
}

std::string CMScroll::Describe() const {
  return fmt::format("target y={:.1f} limits=[{:.1f}, {:.1f}] blockers={} gliding={}", TargetY(), bottomLimit, topLimit,
                     scrollBlockers.size(), _underInertia);
}
