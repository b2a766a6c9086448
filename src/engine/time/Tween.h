#pragma once
// A tween: a change of some value over time (a position, a scale, a colour, a sequence of other
// tweens), owned by the TweenManager and driven once a frame in the engine's tween phase.
//
// The game makes tweens with Tweens (Tweens.h) and controls them through TweenHandle; this class
// is the timing machinery behind both and is not used by game code directly.
//
// Timing: a tween's clock starts on the first tween phase after it was made (so it never moves,
// let alone completes, inside the call that made it) and counts that frame's time. It waits out
// its delay, then plays its duration `loops` times. A point in time is reached on the frame whose
// accumulated time reaches it (within kTweenTimeEpsilon), so 60 frames of 1/60 s finish a one
// second tween on the 60th frame. Start values are read when the delay is over.

#include "engine/time/Easing.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/TweenManager.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class TweenSequence;

// How a looping tween starts each new loop: from its start again, back the way it came (every
// second loop plays backwards), or from where the last loop ended (the change adds up).
enum class LoopType { Restart, Yoyo, Incremental };

// Seconds by which a point in time may fall short and still count as reached (accumulated float
// frame times drift a little either way).
inline constexpr double kTweenTimeEpsilon = 1e-5;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  Tween(float duration, std::string kind);
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // ---- settings
  void SetEase(Ease ease);
  void SetEase(std::function<float(float)> ease);
  void SetDuration(float seconds);
  void SetDelay(float seconds);
  // `loops` plays (-1: forever; 0 counts as 1).
  void SetLoops(int loops, LoopType type);
  void SetRelative(bool relative) { relative_ = relative; }
  void SetUnscaled(bool unscaled) { unscaled_ = unscaled; }
  void SetTimeScale(float scale);
  void SetTarget(Object& target);
  // The component the tween was started for: it dies silently with it, like with its target.
  void SetOwner(Component& owner);
  void SetOnStart(std::function<void()> f) { onStart_ = std::move(f); }
  void SetOnUpdate(std::function<void()> f) { onUpdate_ = std::move(f); }
  void SetOnStepComplete(std::function<void()> f) { onStepComplete_ = std::move(f); }
  void SetOnComplete(std::function<void()> f) { onComplete_ = std::move(f); }
  void SetPaused(bool paused) { paused_ = paused; }

  // ---- state
  bool alive() const { return alive_; }
  bool paused() const { return paused_; }
  bool started() const { return started_; }
  bool nested() const { return nested_; }
  bool relative() const { return relative_; }
  bool unscaled() const { return unscaled_; }
  bool IsPlaying() const;
  float duration() const { return duration_; }
  float delay() const { return delay_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  double elapsed() const { return elapsed_; }
  // Shown at its very end (a finished part of a sequence stays so until the sequence goes back).
  bool atEnd() const { return atEnd_; }
  // Loops played to their end so far.
  long long completedLoops() const;
  // Delay plus every loop; infinity for endless loops.
  double totalLength() const;
  // The sequence this tween was added to (null at the top level).
  std::shared_ptr<Tween> parent() const { return parent_.lock(); }
  // Bound to a target, or started for a component, that the engine has destroyed since.
  bool TargetGone() const { return (hasTarget_ && !target_.IsValid()) || (hasOwner_ && !owner_.IsValid()); }
  // The component it was started for while that is there (null for none).
  Component* owner() const { return owner_.Get(); }
  bool BoundTo(const Object& object) const;
  // How failures of this tween are named in the log ("Tween of 'Car'").
  const std::string& where() const { return where_; }

  // ---- driving (the manager and sequences)
  // Moves the clock on by `seconds` (times the tween's time scale) unless paused.
  void Advance(float seconds);
  // Puts the tween at `elapsed` seconds after its clock started (delay included), running the
  // callbacks met on the way. With `finish`, the tween completes there (at the end of its last
  // loop, or of the current one when it loops forever).
  void Goto(double elapsed, bool finish = false);
  // Stops the tween; with `complete` it first jumps to its end and runs its completion (not when
  // its target is gone). Failures in those callbacks are logged. Safe inside its own callbacks.
  void Kill(bool complete);
  // Gone for good, without callbacks.
  void MarkDead();
  // Marks the tween as part of `sequence`, which drives it from now on.
  void AttachTo(const std::shared_ptr<Tween>& sequence);
  // Parts (of a sequence) bound to `object`: killed, or looked for. A plain tween has none.
  virtual int KillPartsOf(const Object& /*object*/, bool /*complete*/) { return 0; }
  virtual bool HasPartOf(const Object& /*object*/) const { return false; }

 protected:
  // Reads the start values (when the delay is over).
  virtual void Begin() {}
  // Shows the tween at `eased` share of one loop's change, plus `loopOffset` whole changes for
  // incremental loops. `restarted`: a new loop began since the last call and jumped back.
  virtual void Render(double eased, long long loopOffset, bool restarted) = 0;
  // Back to the state before its first frame was shown, without callbacks (sequence restarts).
  virtual void Rewind();
  virtual void OnDead() {}
  // Clears the clock back to before its first frame.
  void ResetClock();

  friend class TweenSequence;

 private:
  void GotoNow(double elapsed, bool finish);
  void RenderLoop(long long loop, double fraction, bool restarted);
  double EaseAt(double fraction) const;
  // Runs a callback; false when the tween died in it.
  bool Fire(const std::function<void()>& f);

  float duration_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::Linear;
  std::function<float(float)> customEase_;
  bool relative_ = false;
  bool unscaled_ = false;
  float timeScale_ = 1;

  bool hasTarget_ = false;
  Handle<Object> target_;
  bool hasOwner_ = false;
  Handle<Component> owner_;
  std::string kind_;
  std::string where_;

  std::function<void()> onStart_, onUpdate_, onStepComplete_, onComplete_;

  bool alive_ = true;
  bool paused_ = false;
  bool started_ = false;
  bool nested_ = false;
  bool atEnd_ = false;
  bool busy_ = false;
  bool completeRequested_ = false;
  double elapsed_ = 0;
  long long loop_ = 0;  // the loop shown last
  std::weak_ptr<Tween> parent_;
};

}  // namespace engine
