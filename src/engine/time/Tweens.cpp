/*
 * Builds tweens, hands them to a tween manager and gives the caller a handle. ValueTween
 * interpolates whatever a getter and setter pair exposes, PathTween evaluates a TweenPath, and the
 * object helpers only wrap one transform property in such a pair through Whole, Axis or MoveAlong.
 * Creation ends in Launch, which sets target and owner before the manager receives the tween.
 * Start values are read in Begin, not when the tween is made, so a tween picks up the value that
 * holds once it begins. The kill and query calls at the end forward to the live engine.
 */
#include "engine/time/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/time/TweenSequence.h"

namespace engine {

namespace {

// A value moved from its start (read when the delay is over) to its end.
template <class T>
class ValueTween final : public Tween {
 public:
  ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
      : Tween(duration, "Tween"), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

 protected:
  // Fixes start and change once, so later writes to the value by other code do not bend the curve.
  // With start 2 and end 3 the change is 1; with relative set it is (2 + 3) - 2 = 3.
  void Begin() override {
    // Without a getter the tween starts from a default value of T, such as 0 for a float.
    start_ = getter_ ? getter_() : T{};
    change_ = (relative() ? start_ + end_ : end_) - start_;
  }
  void Render(double eased, long long loopOffset, bool) override {
    // The loop offset adds whole changes on top of the eased part: start 2, change 3, offset 1 and
    // eased 0.5 give 2 + 3 * 1.5 = 6.5. Eased values outside 0 to 1 are not clamped here, so an
    // overshooting ease passes the end.
    if (setter_) setter_(start_ + change_ * static_cast<float>(static_cast<double>(loopOffset) + eased));
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T end_;
  T start_{};
  T change_{};
};

// A point moved along a path; with `fromStart`, the path begins at the start value.
class PathTween final : public Tween {
 public:
  PathTween(std::function<Vec3()> getter, std::function<void(Vec3)> setter, PathType type, std::vector<Vec3> points,
            bool fromStart, float duration)
      : Tween(duration, "Tween"),
        getter_(std::move(getter)),
        setter_(std::move(setter)),
        type_(type),
        points_(std::move(points)),
        fromStart_(fromStart) {}

 protected:
  // Builds the path as late as possible, since both relative points and a path with `fromStart`
  // depend on the start value. It works on a copy, so points_ keeps the points as they were given.
  void Begin() override {
    const Vec3 start = getter_ ? getter_() : Vec3{};
    std::vector<Vec3> points = points_;
    if (relative())
      for (Vec3& p : points) p += start;
    // The start goes in after the relative shift, otherwise it would be added to itself. With
    // start x = 1 and one relative point x = 2, the path runs from 1 to 3.
    if (fromStart_) points.insert(points.begin(), start);
    path_ = TweenPath(type_, std::move(points));
  }
  void Render(double eased, long long loopOffset, bool) override {
    Vec3 p = path_.Evaluate(static_cast<float>(eased));
    // Each loop offset moves the whole path by the distance between its ends, so the loops join
    // up: a path from x = 1 to x = 3 with offset 2 is drawn 4 further along.
    if (loopOffset != 0) p += (path_.end() - path_.start()) * static_cast<float>(loopOffset);
    if (setter_) setter_(p);
  }

 private:
  std::function<Vec3()> getter_;
  std::function<void(Vec3)> setter_;
  PathType type_;
  std::vector<Vec3> points_;
  bool fromStart_;
  TweenPath path_;
};

// For tweens made without an object to name their engine. Null when no engine is live, which
// Launch turns into an empty handle, so the caller's chain of settings still has something to be
// called on.
TweenManager* LiveManager() {
  if (!Engine::Exists()) {
    Log::Error("Tween couldn't be made: no engine is live");
    return nullptr;
  }
  return &Engine::Get().tweens();
}

// The common last step of every factory. A null manager drops the tween and gives an empty handle.
// Target and owner are set before Add, so the manager never holds a tween that is not yet bound to
// them.
template <class H, class T>
H Launch(TweenManager* manager, std::shared_ptr<T> tween, Object* target = nullptr) {
  if (!manager) return H();
  if (target) tween->SetTarget(*target);
  // Started for the component whose code runs: it ends with that component, so that no
  // completion runs on a screen that is gone (a component the engine does not own is not followed).
  if (Component* owner = Engine::runningComponent(); owner && !owner->weak_from_this().expired())
    tween->SetOwner(*owner);
  // Taken before the move, because `tween` is empty afterwards. The handle is made from this weak
  // pointer, which by itself does not keep the tween alive.
  std::weak_ptr<Tween> w = tween;
  manager->Add(std::move(tween));
  return H(w);
}

// With a target the tween goes to that object's own engine and the target is bound; without one it
// goes to the live engine and follows no target until the caller sets one.
template <class T>
TweenHandle MakeValue(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                      Object* target = nullptr) {
  TweenManager* m = target ? &target->engine().tweens() : LiveManager();
  return Launch<TweenHandle>(m, std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration),
                             target);
}

// Getter and setter of one part of an object's transform; they hold a handle, never the object.
struct Part {
  // The two member pointers choose the property, so Whole, Axis and MoveAlong serve position,
  // rotation and scale alike. A Part is small and is copied into the lambdas, which therefore do
  // not depend on the caller's copy.
  ObjectHandle object;
  Vec3 (Transform::*get)() const;
  void (Transform::*set)(Vec3);

  // Read and Write use the handle without checking it. They rely on the tween being bound to the
  // same object as its target, so a Part must be used with the object it was made from.
  Vec3 Read() const { return ((*object).transform().*get)(); }
  void Write(Vec3 v) const { ((*object).transform().*set)(v); }
};

// These pair each getter with the setter of the same space. Mixing a world getter with a local
// setter would make an object under a moved parent jump on the first step.
Part PositionOf(Object& o) { return {o.handle(), &Transform::position, &Transform::SetPosition}; }
Part LocalPositionOf(Object& o) { return {o.handle(), &Transform::localPosition, &Transform::SetLocalPosition}; }
Part EulerOf(Object& o) { return {o.handle(), &Transform::eulerAngles, &Transform::SetEulerAngles}; }
Part LocalEulerOf(Object& o) { return {o.handle(), &Transform::localEulerAngles, &Transform::SetLocalEulerAngles}; }
Part LocalScaleOf(Object& o) { return {o.handle(), &Transform::localScale, &Transform::SetLocalScale}; }

// Tweens all three components together and so overwrites all of them at each step; use Axis when
// something else drives another component.
TweenHandle Whole(Object& o, Part part, Vec3 end, float duration) {
  return MakeValue<Vec3>([part] { return part.Read(); }, [part](Vec3 v) { part.Write(v); }, end, duration, &o);
}

// Tweens a single component as a float. The vector is read again at every step and only `axis` is
// replaced, so tweens on different axes of one object can run together: writing 5 to y of (1, 2,
// 3) gives (1, 5, 3).
TweenHandle Axis(Object& o, Part part, float Vec3::*axis, float end, float duration) {
  return MakeValue<float>(
      [part, axis] { return part.Read().*axis; },
      [part, axis](float v) {
        Vec3 p = part.Read();
        p.*axis = v;
        part.Write(p);
      },
      end, duration, &o);
}

// Passes true for `fromStart`, so the object's value at Begin becomes the first path point and
// callers give only the points after it.
TweenHandle MoveAlong(Object& o, Part part, PathType type, std::vector<Vec3> points, float duration) {
  return Launch<TweenHandle>(&o.engine().tweens(),
                             std::make_shared<PathTween>([part] { return part.Read(); },
                                                         [part](Vec3 v) { part.Write(v); }, type, std::move(points),
                                                         true, duration),
                             &o);
}

}  // namespace

// ---- any value

TweenHandle Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  // No target is bound in the To overloads, because the getter and setter are opaque here. The
  // caller has to keep what they refer to alive, or tie the tween to an object with SetTarget.
  return MakeValue<float>(std::move(getter), std::move(setter), end, duration);
}
TweenHandle Tweens::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration) {
  return MakeValue<Vec2>(std::move(getter), std::move(setter), end, duration);
}
TweenHandle Tweens::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration) {
  return MakeValue<Vec3>(std::move(getter), std::move(setter), end, duration);
}
TweenHandle Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
  return MakeValue<Color>(std::move(getter), std::move(setter), end, duration);
}

// Tweens the alpha as a float and reads the whole colour again at each step, so a change of red,
// green or blue made meanwhile survives the fade.
TweenHandle Tweens::Fade(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                         float duration) {
  // Both lambdas need the getter, so they share one copy of it. An empty getter reads as alpha 0,
  // and then nothing is written.
  auto get = std::make_shared<std::function<Color()>>(std::move(getter));
  return MakeValue<float>(
      [get] { return *get ? (*get)().a : 0.0f; },
      [get, set = std::move(setter)](float a) {
        if (!*get || !set) return;
        set((*get)().WithAlpha(a));
      },
      endAlpha, duration);
}

// The getter returns the captured `from`, so the start is fixed when the tween is made, whatever
// the delay. With relative set, `to` counts from there: from 10 and to 5 end at 15.
TweenHandle Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
  return MakeValue<float>([from] { return from; }, std::move(onValue), to, duration);
}
TweenHandle Tweens::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onValue) {
  return MakeValue<Vec2>([from] { return from; }, std::move(onValue), to, duration);
}
TweenHandle Tweens::Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onValue) {
  return MakeValue<Vec3>([from] { return from; }, std::move(onValue), to, duration);
}
TweenHandle Tweens::Value(Color from, Color to, float duration, std::function<void(Color)> onValue) {
  return MakeValue<Color>([from] { return from; }, std::move(onValue), to, duration);
}

// Passes false for `fromStart`, so the first given point is where the path begins. The getter
// still matters for a relative tween, whose points are all shifted by the value it returns.
TweenHandle Tweens::Path(std::function<Vec3()> getter, std::function<void(Vec3)> setter, PathType type,
                         std::vector<Vec3> points, float duration) {
  return Launch<TweenHandle>(
      LiveManager(),
      std::make_shared<PathTween>(std::move(getter), std::move(setter), type, std::move(points), false, duration));
}

// ---- objects

TweenHandle Tweens::Move(Object& o, Vec3 end, float duration) { return Whole(o, PositionOf(o), end, duration); }
TweenHandle Tweens::MoveX(Object& o, float end, float duration) { return Axis(o, PositionOf(o), &Vec3::x, end, duration); }
TweenHandle Tweens::MoveY(Object& o, float end, float duration) { return Axis(o, PositionOf(o), &Vec3::y, end, duration); }
TweenHandle Tweens::MoveZ(Object& o, float end, float duration) { return Axis(o, PositionOf(o), &Vec3::z, end, duration); }
TweenHandle Tweens::MoveLocal(Object& o, Vec3 end, float duration) { return Whole(o, LocalPositionOf(o), end, duration); }
TweenHandle Tweens::MoveLocalX(Object& o, float end, float duration) {
  return Axis(o, LocalPositionOf(o), &Vec3::x, end, duration);
}
TweenHandle Tweens::MoveLocalY(Object& o, float end, float duration) {
  return Axis(o, LocalPositionOf(o), &Vec3::y, end, duration);
}
TweenHandle Tweens::MoveLocalZ(Object& o, float end, float duration) {
  return Axis(o, LocalPositionOf(o), &Vec3::z, end, duration);
}

// Three points are enough, as MoveAlong puts the current position in front and completes the four
// of one cubic segment: start, control1, control2, end.
TweenHandle Tweens::MoveBezier(Object& o, Vec3 control1, Vec3 control2, Vec3 end, float duration) {
  return MoveAlong(o, PositionOf(o), PathType::CubicBezier, {control1, control2, end}, duration);
}
TweenHandle Tweens::MoveLocalBezier(Object& o, Vec3 control1, Vec3 control2, Vec3 end, float duration) {
  return MoveAlong(o, LocalPositionOf(o), PathType::CubicBezier, {control1, control2, end}, duration);
}
// The waypoints must suit `type`; they are passed on unchecked.
TweenHandle Tweens::MovePath(Object& o, std::vector<Vec3> waypoints, float duration, PathType type) {
  return MoveAlong(o, PositionOf(o), type, std::move(waypoints), duration);
}
TweenHandle Tweens::MoveLocalPath(Object& o, std::vector<Vec3> waypoints, float duration, PathType type) {
  return MoveAlong(o, LocalPositionOf(o), type, std::move(waypoints), duration);
}

// Only z is replaced; the x and y angles are read back and written again at each step.
TweenHandle Tweens::Rotate(Object& o, float endZ, float duration) { return Axis(o, EulerOf(o), &Vec3::z, endZ, duration); }
TweenHandle Tweens::Rotate(Object& o, Vec3 endEuler, float duration) { return Whole(o, EulerOf(o), endEuler, duration); }
TweenHandle Tweens::RotateLocal(Object& o, float endZ, float duration) {
  return Axis(o, LocalEulerOf(o), &Vec3::z, endZ, duration);
}
TweenHandle Tweens::RotateLocal(Object& o, Vec3 endEuler, float duration) {
  return Whole(o, LocalEulerOf(o), endEuler, duration);
}

// The end is uniform but the start need not be: from (1, 2, 1) to 3, halfway with a linear ease is
// (2, 2.5, 2). With relative set, `end` is added to each axis.
TweenHandle Tweens::Scale(Object& o, float end, float duration) {
  return Whole(o, LocalScaleOf(o), Vec3{end, end, end}, duration);
}
TweenHandle Tweens::Scale(Object& o, Vec3 end, float duration) { return Whole(o, LocalScaleOf(o), end, duration); }
TweenHandle Tweens::ScaleX(Object& o, float end, float duration) { return Axis(o, LocalScaleOf(o), &Vec3::x, end, duration); }
TweenHandle Tweens::ScaleY(Object& o, float end, float duration) { return Axis(o, LocalScaleOf(o), &Vec3::y, end, duration); }
TweenHandle Tweens::ScaleZ(Object& o, float end, float duration) { return Axis(o, LocalScaleOf(o), &Vec3::z, end, duration); }

// ---- sequences and control

SequenceHandle Tweens::Sequence() { return Launch<SequenceHandle>(LiveManager(), std::make_shared<TweenSequence>()); }

// Asks whether an engine exists before getting it, so it can be called with none live. It then
// answers 0 without logging, unlike making a tween.
int Tweens::KillTweensOf(const Object& target, bool complete) {
  return Engine::Exists() ? Engine::Get().tweens().KillTweensOf(target, complete) : 0;
}

// False when no engine is live.
bool Tweens::IsTweening(const Object& target) {
  return Engine::Exists() && Engine::Get().tweens().IsTweening(target);
}

int Tweens::KillAll(bool complete) { return Engine::Exists() ? Engine::Get().tweens().KillAll(complete) : 0; }

}  // namespace engine
