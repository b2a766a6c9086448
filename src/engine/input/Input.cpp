/*
 * Turns injected touch, mouse and key reports into per-frame input state. The inject calls only
 * queue events; the frame hook runs BeginFrame, which clears the last frame's marks and applies
 * the queue through Apply, and then raises updated_ so that listeners see the finished state. An
 * id begins or ends at most once in a frame, and what follows for that id waits for the next one.
 * One touch at a time is the primary pointer, which drives mouse button 0 and the mouse position.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
// The first half of the pairs in changed_ and waiting: they keep finger 1, key 1 and button 1 from
// holding one another back.
constexpr int kFinger = 0, kKey = 1, kButton = 2;
}

Input::Input(Engine& engine) : engine_(engine) {
  hook_ = engine_.AddHook(FramePhase::Input, [this] {
    BeginFrame();
    updated_();
  });
}

Input::~Input() { engine_.RemoveHook(hook_); }

Input& Input::Get() { return Engine::Get().Service<Input>(); }

// ---------------------------------------------------------------- injection

void Input::Queue(EventKind kind, int id, Vec2 position) { pending_.push_back(Event{kind, id, position}); }

void Input::InjectTouchDown(int fingerId, Vec2 position) { Queue(EventKind::TouchDown, fingerId, position); }
void Input::InjectTouchMove(int fingerId, Vec2 position) { Queue(EventKind::TouchMove, fingerId, position); }
void Input::InjectTouchUp(int fingerId, Vec2 position) { Queue(EventKind::TouchUp, fingerId, position); }
void Input::InjectTouchCancel(int fingerId) { Queue(EventKind::TouchCancel, fingerId, {}); }

void Input::InjectMouseDown(int button, Vec2 position) {
  // Button 0 enters as a touch with kMouseFingerId and reaches buttons_[0] through the primary
  // pointer in BeginFrame. Numbers outside the button range are ignored.
  if (button == 0) {
    InjectTouchDown(kMouseFingerId, position);
  } else if (button > 0 && button < kMouseButtons) {
    Queue(EventKind::MouseDown, button, position);
  }
}

void Input::InjectMouseUp(int button, Vec2 position) {
  if (button == 0) {
    InjectTouchUp(kMouseFingerId, position);
  } else if (button > 0 && button < kMouseButtons) {
    Queue(EventKind::MouseUp, button, position);
  }
}

void Input::InjectMouseMove(Vec2 position) { Queue(EventKind::MouseMove, kMouseFingerId, position); }
void Input::InjectKeyDown(Key key) { Queue(EventKind::KeyDown, static_cast<int>(key), {}); }
void Input::InjectKeyUp(Key key) { Queue(EventKind::KeyUp, static_cast<int>(key), {}); }

void Input::InjectBackKey() {
  InjectKeyDown(Key::Escape);
  InjectKeyUp(Key::Escape);
}

// Both events are queued at once, yet the tap spans two frames, Began in the first and Ended in
// the next, so code that polls once a frame sees both.
void Input::InjectTap(int fingerId, Vec2 position) {
  InjectTouchDown(fingerId, position);
  InjectTouchUp(fingerId, position);
}

// Drops everything without reporting an end: no touch gets Ended and no up flag is set.
// mousePosition_ is kept.
void Input::Reset() {
  pending_.clear();
  touches_.clear();
  changed_.clear();
  hasPrimary_ = false;
  buttons_ = {};
  keys_ = {};
}

// ---------------------------------------------------------------- the frame

const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("touch index " + std::to_string(index) + " of " + std::to_string(touchCount()));
  return touches_[static_cast<size_t>(index)];
}

// The pointer leads into touches_, so it must not be kept across BeginFrame or Reset.
const Touch* Input::FindTouch(int fingerId) const {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

Touch* Input::FindTouchMutable(int fingerId) {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::GetMouseButton(int button) const {
  return button >= 0 && button < kMouseButtons && buttons_[static_cast<size_t>(button)].held;
}
bool Input::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtons && buttons_[static_cast<size_t>(button)].down;
}
bool Input::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtons && buttons_[static_cast<size_t>(button)].up;
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the others stand still until told otherwise.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  const float dt = engine_.time().unscaledDeltaTime;
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    t.deltaTime = dt;
  }
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& b : buttons_) b.down = b.up = false;
  changed_.clear();

  // Apply the pending events in order; an id that already changed this frame keeps the rest of
  // its events, in order, for the next frame.
  std::deque<Event> later;
  std::set<std::pair<int, int>> waiting;
  for (const Event& e : pending_) {
    int category = kFinger;
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp) category = kKey;
    if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) category = kButton;
    auto id = std::make_pair(category, e.id);
    if (waiting.count(id) || !Apply(e)) {
      waiting.insert(id);
      later.push_back(e);
    }
  }
  // Deferred events come first and later injections join behind them, which keeps the order.
  pending_ = std::move(later);

  // Mouse button 0 and the mouse position follow the primary pointer.
  if (hasPrimary_ && !FindTouch(primaryFinger_)) hasPrimary_ = false;
  for (const Touch& t : touches_) {
    // Only a touch that begins while there is no primary can become it. With finger 1 held, finger
    // 2 added and finger 1 lifted, button 0 goes up and finger 2 does not take over.
    if (t.phase == TouchPhase::Began && !hasPrimary_) {
      hasPrimary_ = true;
      primaryFinger_ = t.fingerId;
      buttons_[0].held = buttons_[0].down = true;
    }
  }
  if (hasPrimary_) {
    // FindTouch cannot give null here: a primary without a touch was cleared above, and a new one
    // was just taken from touches_.
    const Touch& p = *FindTouch(primaryFinger_);
    mousePosition_ = p.position;
    if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) {
      buttons_[0].held = false;
      buttons_[0].up = true;
      hasPrimary_ = false;
    }
  }
}

// False means the event has to wait for the next frame; true means it is done with, whether it
// changed anything or was ignored.
bool Input::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::TouchDown: {
      // This check has to precede the lookup. After an up in the same frame the finger is still in
      // touches_ as Ended, so a new down would pass for a repeat and be lost.
      if (changed_.count({kFinger, e.id})) return false;
      if (FindTouch(e.id)) return true;  // already down: a repeated report
      Touch t;
      t.fingerId = e.id;
      t.position = t.rawPosition = e.position;
      t.phase = TouchPhase::Began;
      t.deltaTime = engine_.time().unscaledDeltaTime;
      touches_.push_back(t);
      changed_.insert({kFinger, e.id});
      return true;
    }
    case EventKind::TouchMove: {
      if (changed_.count({kFinger, e.id})) return false;
      Touch* t = FindTouchMutable(e.id);
      if (!t) return true;  // a move of a finger that is not down
      // Moves are not entered in changed_, so several add up in one frame: from x 0 to 3 and then
      // to 5 gives a delta of 5.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = TouchPhase::Moved;
      return true;
    }
    case EventKind::TouchUp:
    case EventKind::TouchCancel: {
      if (changed_.count({kFinger, e.id})) return false;
      Touch* t = FindTouchMutable(e.id);
      if (!t) return true;
      // A cancel carries no position, so the touch stays where it last was.
      if (e.kind == EventKind::TouchUp) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      } else {
        t->phase = TouchPhase::Canceled;
      }
      changed_.insert({kFinger, e.id});
      return true;
    }
    case EventKind::MouseMove: {
      // While the mouse has a touch, the move belongs to it. If that touch already changed this
      // frame, false comes back and the MouseMove itself is queued again.
      if (FindTouch(kMouseFingerId)) {
        Event move{EventKind::TouchMove, kMouseFingerId, e.position};
        return Apply(move);
      }
      if (!hasPrimary_) mousePosition_ = e.position;
      return true;
    }
    case EventKind::MouseDown:
    case EventKind::MouseUp: {
      if (changed_.count({kButton, e.id})) return false;
      auto& b = buttons_[static_cast<size_t>(e.id)];
      bool down = e.kind == EventKind::MouseDown;
      if (b.held == down) return true;
      b.held = down;
      (down ? b.down : b.up) = true;
      if (!hasPrimary_) mousePosition_ = e.position;
      changed_.insert({kButton, e.id});
      return true;
    }
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      // An unknown key is dropped before it can index keys_.
      if (e.id < 0 || e.id >= static_cast<int>(Key::Count)) return true;
      if (changed_.count({kKey, e.id})) return false;
      auto& k = keys_[static_cast<size_t>(e.id)];
      bool down = e.kind == EventKind::KeyDown;
      if (k.held == down) return true;  // key repeat or a stray release
      k.held = down;
      (down ? k.down : k.up) = true;
      changed_.insert({kKey, e.id});
      return true;
    }
  }
  return true;
}

}  // namespace engine
