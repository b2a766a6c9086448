#pragma once
// The player's input: touches, the mouse, keys (the Android back key is Key::Escape) and the
// gyroscope.
//
// Nothing reads a device here: a window (or a test) injects what happened, and the engine's input
// phase at the start of the next frame turns it into this frame's state, so an injected touch is
// seen by that frame's updates. Positions are screen pixels, origin at the bottom left, y up.
//
// One change per finger per frame: a finger that went down (or up) in a frame shows Began (or
// Ended) for that whole frame; what was injected for it after that waits for the next frame. So a
// tap injected between two frames is seen as a Began frame followed by an Ended frame, never lost.
// Moves of one finger within a frame are merged into one Moved with the summed delta.
//
// The mouse: its left button acts as a touch with finger id kMouseFingerId (-1), so it never
// collides with a real finger (ids 0 and up). Mouse button 0 and mousePosition follow the primary
// pointer: the touch (finger or mouse) that went down while no other was down, as on phones.
// Buttons 1 and 2 (right, middle) are plain mouse buttons.

#include "engine/core/Math.h"
#include "engine/core/Signal.h"

#include <array>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 rawPosition;     // where the touch went down
  Vec2 deltaPosition;   // movement since the last frame
  float deltaTime = 0;  // seconds since the touch last changed
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// Keys a window may report. Escape is the Android back key.
enum class Key { Escape, Return, Space, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow, Count };

// A unit quaternion (x, y, z, w): the device's attitude.
struct Attitude {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Attitude&) const = default;
};

// One reading of the gyroscope, as a device (or a test) reports it.
struct GyroReading {
  Attitude attitude;
  Vec3 rotationRate;          // radians per second about x, y and z
  Vec3 rotationRateUnbiased;  // the same with the drift taken out
  Vec3 gravity{0, -1, 0};
  Vec3 userAcceleration;
};

// The gyroscope: readings read as zero while it is switched off.
class Gyroscope {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool supported() const { return supported_; }
  void SetSupported(bool supported) { supported_ = supported; }
  float updateInterval() const { return updateInterval_; }
  void SetUpdateInterval(float seconds) { updateInterval_ = seconds; }

  Attitude attitude() const { return on() ? reading_.attitude : Attitude{}; }
  Vec3 rotationRate() const { return on() ? reading_.rotationRate : Vec3{}; }
  Vec3 rotationRateUnbiased() const { return on() ? reading_.rotationRateUnbiased : Vec3{}; }
  Vec3 gravity() const { return on() ? reading_.gravity : Vec3{}; }
  Vec3 userAcceleration() const { return on() ? reading_.userAcceleration : Vec3{}; }

  // The device's latest reading; it holds until the next one.
  void Inject(const GyroReading& reading) { reading_ = reading; }

 private:
  bool on() const { return enabled_ && supported_; }
  bool enabled_ = false;
  bool supported_ = true;
  float updateInterval_ = 1.0f / 60.0f;
  GyroReading reading_;
};

class Input {
 public:
  static constexpr int kMouseFingerId = -1;
  static constexpr int kMouseButtons = 3;

  explicit Input(Engine& engine);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The live engine's input (made on first use).
  static Input& Get();

  // ---- what a window or a test reports; seen from the next frame's input phase on
  void InjectTouchDown(int fingerId, Vec2 position);
  void InjectTouchMove(int fingerId, Vec2 position);
  void InjectTouchUp(int fingerId, Vec2 position);
  void InjectTouchCancel(int fingerId);
  void InjectMouseDown(int button, Vec2 position);
  void InjectMouseUp(int button, Vec2 position);
  void InjectMouseMove(Vec2 position);
  void InjectKeyDown(Key key);
  void InjectKeyUp(Key key);
  // A press and release of the back key: down in the next frame, up in the one after.
  void InjectBackKey();
  // Down then up at one point: Began in the next frame, Ended in the one after.
  void InjectTap(int fingerId, Vec2 position);

  // ---- this frame's state
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order their fingers went down; throws std::out_of_range for a bad index.
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The touch of a finger this frame, or nullptr.
  const Touch* FindTouch(int fingerId) const;

  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }

  bool GetKey(Key key) const { return keys_[Index(key)].held; }
  bool GetKeyDown(Key key) const { return keys_[Index(key)].down; }
  bool GetKeyUp(Key key) const { return keys_[Index(key)].up; }

  Gyroscope& gyro() { return gyro_; }
  const Gyroscope& gyro() const { return gyro_; }

  // Raised in the input phase once this frame's touches are known (the event system listens).
  Signal<>& updated() { return updated_; }

  // Forgets every touch, held key and pending event (a window that lost focus).
  void Reset();

 private:
  enum class EventKind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    int id;  // finger id, mouse button or key
    Vec2 position;
  };
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  struct ButtonState {
    bool held = false, down = false, up = false;
  };

  static size_t Index(Key key) { return static_cast<size_t>(key); }
  void Queue(EventKind kind, int id, Vec2 position);
  void BeginFrame();
  // Applies one event; false when it has to wait for the next frame.
  bool Apply(const Event& e);
  Touch* FindTouchMutable(int fingerId);
  // Ids whose state already changed this frame: (0 finger | 1 key | 2 button, id).
  std::set<std::pair<int, int>> changed_;

  Engine& engine_;
  int hook_ = 0;
  std::deque<Event> pending_;
  std::vector<Touch> touches_;
  int primaryFinger_ = 0;
  bool hasPrimary_ = false;
  std::array<ButtonState, kMouseButtons> buttons_{};
  Vec2 mousePosition_;
  std::array<KeyState, static_cast<size_t>(Key::Count)> keys_{};
  Gyroscope gyro_;
  Signal<> updated_;
};

}  // namespace engine
