#pragma once
// Handles to tweens. The TweenManager owns every tween; a handle only names one, and is safe to
// keep after the tween has completed or been killed: it then reads as inactive and every call on
// it does nothing.
//
//   TweenHandle pop = Tweens::Scale(star, 1.2f, 0.25f)
//                         .SetEase(Ease::OutBack)
//                         .SetLoops(2, LoopType::Yoyo)
//                         .OnComplete([] { ... });
//   if (pop.IsActive()) pop.Kill();        // stop where it is
//   pop.Kill(true);                        // jump to the end and run the completion
//
// Settings return the handle, so they chain. Settings that shape the timing (delay, loops, real
// time, time scale) and the controls (Pause, Play, Kill) belong to a sequence once a tween is in
// one: on the part's own handle they are refused with a warning in the log.

#include "engine/time/AnimationCurve.h"
#include "engine/time/Easing.h"
#include "engine/time/Routine.h"
#include "engine/time/Tween.h"

#include <functional>
#include <memory>

namespace engine {

class Object;

class TweenHandleBase {
 public:
  TweenHandleBase() = default;
  explicit TweenHandleBase(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

  // Not yet completed nor killed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  // Active and not paused (a tween waiting out its delay is playing).
  bool IsPlaying() const;
  // Stops the tween where it is; with `complete` it first jumps to its end (the end of the
  // current loop when it loops forever) and runs its completion. A tween whose target is gone is
  // only stopped.
  void Kill(bool complete = false) const;

  // One loop's length in seconds (a sequence's whole timeline), the delay, the seconds played
  // since its clock started (delay included) and the loops played to their end.
  float Duration() const;
  float Delay() const;
  double Elapsed() const;
  int CompletedLoops() const;

  // For routines: co_await tween.WaitForCompletion() resumes once it is no longer active.
  WaitAwaiter WaitForCompletion() const;

  // True for a handle that never named a tween.
  bool empty() const;
  const std::weak_ptr<Tween>& tween() const { return tween_; }
  friend bool operator==(const TweenHandleBase& a, const TweenHandleBase& b) {
    return !a.tween_.owner_before(b.tween_) && !b.tween_.owner_before(a.tween_);
  }

 protected:
  // The tween while active.
  std::shared_ptr<Tween> Live() const;
  // The tween while active and not part of a sequence (which `what` would disturb: logged).
  std::shared_ptr<Tween> Own(const char* what) const;

  std::weak_ptr<Tween> tween_;
};

// The settings shared by tweens and sequences; each returns the handle it was called on.
template <class Self>
class TweenSettings : public TweenHandleBase {
 public:
  using TweenHandleBase::TweenHandleBase;

  // The easing curve (Linear by default): a named ease, a keyframe curve, or any function from
  // progress 0..1 to the share of the change.
  Self SetEase(Ease ease) const { if (auto t = Live()) t->SetEase(ease); return self(); }
  Self SetEase(const AnimationCurve& curve) const {
    if (auto t = Live()) t->SetEase([curve](float x) { return curve.Evaluate(x); });
    return self();
  }
  Self SetEase(std::function<float(float)> ease) const { if (auto t = Live()) t->SetEase(std::move(ease)); return self(); }
  // Seconds to wait before starting; start values are read when it is over.
  Self SetDelay(float seconds) const { if (auto t = Own("delayed")) t->SetDelay(seconds); return self(); }
  // Plays `loops` times (-1: forever; 0 counts as 1).
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
    if (auto t = Own("looped")) t->SetLoops(loops, type);
    return self();
  }
  // The end value is an offset from the start value (paths: every point is).
  Self SetRelative(bool relative = true) const { if (auto t = Live()) t->SetRelative(relative); return self(); }
  // With `unscaledTime`, moves by real frame time, ignoring Time::timeScale (pause screens).
  Self SetUpdate(bool unscaledTime) const { if (auto t = Own("switched to real time")) t->SetUnscaled(unscaledTime); return self(); }
  // This tween's own speed factor (1: normal; 0 holds it).
  Self SetTimeScale(float scale) const { if (auto t = Own("given a time scale")) t->SetTimeScale(scale); return self(); }
  // Binds the tween to an object: it dies silently when the object is destroyed, KillTweensOf
  // finds it, and its failures are logged under the object's name.
  Self SetTarget(Object& target) const { if (auto t = Live()) t->SetTarget(target); return self(); }

  // Callbacks (one each; a later call replaces the earlier): when the delay is over, after every
  // frame it moved, after every loop (the last included), and once at its end.
  Self OnStart(std::function<void()> f) const { if (auto t = Live()) t->SetOnStart(std::move(f)); return self(); }
  Self OnUpdate(std::function<void()> f) const { if (auto t = Live()) t->SetOnUpdate(std::move(f)); return self(); }
  Self OnStepComplete(std::function<void()> f) const { if (auto t = Live()) t->SetOnStepComplete(std::move(f)); return self(); }
  Self OnComplete(std::function<void()> f) const { if (auto t = Live()) t->SetOnComplete(std::move(f)); return self(); }

  Self Pause() const { if (auto t = Own("paused")) t->SetPaused(true); return self(); }
  Self Play() const { if (auto t = Own("played")) t->SetPaused(false); return self(); }

 private:
  Self self() const { return Self(tween_); }
};

class TweenHandle : public TweenSettings<TweenHandle> {
 public:
  using TweenSettings<TweenHandle>::TweenSettings;
};

// A sequence under construction or playing. Parts are added before it starts (see TweenSequence).
//
//   Tweens::Sequence()
//       .Append(Tweens::MoveY(car, 2.0f, 0.4f))
//       .Join(Tweens::Scale(car, 1.1f, 0.4f))
//       .AppendInterval(0.2f)
//       .AppendCallback([] { ... })
//       .Insert(0.1f, Tweens::RotateLocal(car, 90.0f, 0.3f));
class SequenceHandle : public TweenSettings<SequenceHandle> {
 public:
  using TweenSettings<SequenceHandle>::TweenSettings;
  operator TweenHandle() const { return TweenHandle(tween_); }  // NOLINT: a sequence is a tween

  // After everything placed so far.
  SequenceHandle Append(const TweenHandleBase& tween) const;
  // Alongside the tween added last (at its start).
  SequenceHandle Join(const TweenHandleBase& tween) const;
  // At `seconds` from the sequence's start.
  SequenceHandle Insert(float seconds, const TweenHandleBase& tween) const;
  // Empty time at the end.
  SequenceHandle AppendInterval(float seconds) const;
  SequenceHandle AppendCallback(std::function<void()> callback) const;
  SequenceHandle InsertCallback(float seconds, std::function<void()> callback) const;
};

}  // namespace engine
