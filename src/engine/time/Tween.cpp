/*
 * Moves a tween to a point on its own clock and shows the result. Advance adds scaled time and
 * calls Goto, which blocks re-entry and hands over to GotoNow. That turns the elapsed time into a
 * loop index and a fraction, renders them through RenderLoop and EaseAt, and fires the callbacks.
 * A callback may kill the tween, so alive_ is checked before going on. A nested tween stays alive
 * at its end so that it can be moved back, while others are marked dead.
 */
#include "engine/time/Tween.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Loops finished within one step that still get their end shown and OnStepComplete called; a
// very short looping tween on a long frame skips the rest.
constexpr long long kMaxLoopsPerStep = 1000;

float NonNegative(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

// Clears the flag even when a callback throws; left set, it would make Goto ignore the tween from
// then on.
struct BusyScope {
  bool& flag;
  explicit BusyScope(bool& f) : flag(f) { flag = true; }
  ~BusyScope() { flag = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};
}  // namespace

Tween::Tween(float duration, std::string kind) : kind_(std::move(kind)), where_(kind_) { SetDuration(duration); }

Tween::~Tween() = default;

void Tween::SetEase(Ease ease) {
  ease_ = ease;
  customEase_ = nullptr;
}

void Tween::SetEase(std::function<float(float)> ease) { customEase_ = std::move(ease); }

// Lengths at or below the epsilon become exactly 0, which GotoNow treats as finished at once and
// does not divide by.
void Tween::SetDuration(float seconds) {
  seconds = NonNegative(seconds);
  duration_ = seconds > kTweenTimeEpsilon ? seconds : 0.0f;
}

void Tween::SetDelay(float seconds) { delay_ = NonNegative(seconds); }

void Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
}

void Tween::SetTimeScale(float scale) { timeScale_ = NonNegative(scale); }

void Tween::SetTarget(Object& target) {
  target_ = target.handle();
  hasTarget_ = true;
  where_ = kind_ + " of '" + target.name() + "'";
}

void Tween::SetOwner(Component& owner) {
  owner_ = MakeHandle(&owner);
  hasOwner_ = true;
  if (!hasTarget_) where_ = kind_ + " for '" + owner.name() + "'";
}

bool Tween::IsPlaying() const {
  if (!alive_ || paused_) return false;
  if (auto p = parent()) return p->IsPlaying();
  return true;
}

long long Tween::completedLoops() const {
  if (!started_) return 0;
  return loop_ + (atEnd_ ? 1 : 0);
}

double Tween::totalLength() const {
  // Tested before the endless case, as a tween without length ends after its delay even with
  // endless loops.
  if (duration_ <= 0.0f) return delay_;
  if (loops_ < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(delay_) + static_cast<double>(duration_) * loops_;
}

bool Tween::BoundTo(const Object& object) const {
  return hasTarget_ && target_.instanceId() == object.GetInstanceID();
}

void Tween::AttachTo(const std::shared_ptr<Tween>& sequence) {
  nested_ = true;
  parent_ = sequence;
}

void Tween::Advance(float seconds) {
  if (!alive_ || paused_) return;
  Goto(elapsed_ + static_cast<double>(seconds) * timeScale_);
}

void Tween::Goto(double elapsed, bool finish) {
  if (!alive_ || busy_) return;
  {
    BusyScope busy(busy_);
    GotoNow(std::max(0.0, elapsed), finish);
  }
  // Kill(true) from one of its own callbacks: completed now that the callback is over.
  if (completeRequested_ && alive_) {
    completeRequested_ = false;
    // An endless tween can have infinite length, so it finishes from where it stands, at the end
    // of its current loop.
    Goto(loops_ < 0 ? elapsed_ : totalLength(), true);
  }
}

void Tween::GotoNow(double elapsed, bool finish) {
  elapsed_ = elapsed;
  if (!started_) {
    if (!finish && elapsed + kTweenTimeEpsilon < delay_) return;
    started_ = true;
    Begin();
    if (!Fire(onStart_)) return;
  }

  const double t = std::max(0.0, elapsed - delay_);
  const double d = duration_;
  long long loop = 0;
  double fraction = 1.0;
  bool complete = true;
  if (d <= 0.0) {
    // Nothing to play: done at once, loops or not.
  } else if (finish && loops_ < 0) {
    loop = std::max(loop_, static_cast<long long>(std::floor(t / d)));
  } else if (finish || (loops_ >= 0 && t + kTweenTimeEpsilon >= d * loops_)) {
    loop = loops_ - 1;
  } else {
    // With a delay of 1, a duration of 2 and 3 loops, elapsed 6 gives t = 5, loop 2 and fraction
    // 0.5. Just short of a boundary the epsilon picks the next loop, and the clamp lifts the
    // slightly negative fraction to 0.
    loop = static_cast<long long>(std::floor((t + kTweenTimeEpsilon) / d));
    fraction = std::clamp((t - static_cast<double>(loop) * d) / d, 0.0, 1.0);
    complete = false;
  }

  if (loop < loop_) loop_ = loop;  // moved back (by its sequence)
  bool restarted = false;
  if (loop > loop_) {
    // Each loop finished on the way shows its end and reports it.
    const long long from = std::max(loop_, loop - kMaxLoopsPerStep);
    // Going from loop 0 to 5000 starts at 4000, so the first loop shown already follows a restart.
    // Yoyo turns round where it is and has no restart to pass on.
    restarted = from > loop_ && loopType_ != LoopType::Yoyo;
    for (long long k = from; k < loop; ++k) {
      RenderLoop(k, 1.0, restarted);
      if (!alive_ || !Fire(onStepComplete_)) return;
      restarted = loopType_ != LoopType::Yoyo;
    }
    loop_ = loop;
  }
  RenderLoop(loop, fraction, restarted);
  if (!alive_ || !Fire(onUpdate_)) return;

  if (!complete) {
    atEnd_ = false;
    return;
  }
  // A nested tween moved again while at its end does not report completion twice; moving it back
  // into a loop clears atEnd_ and lets it report anew.
  if (atEnd_) {
    if (!nested_) MarkDead();
    return;
  }
  atEnd_ = true;
  if (!Fire(onStepComplete_)) return;
  // A finished tween is no longer active by the time its completion runs.
  auto done = onComplete_;
  if (!nested_) MarkDead();
  if (done) done();
}

void Tween::RenderLoop(long long loop, double fraction, bool restarted) {
  // Odd Yoyo loops retrace the curve: loop 1 at fraction 0.25 is eased at 0.75.
  const bool backwards = loopType_ == LoopType::Yoyo && loop % 2 != 0;
  const long long offset = loopType_ == LoopType::Incremental ? loop : 0;
  Render(EaseAt(backwards ? 1.0 - fraction : fraction), offset, restarted);
}

double Tween::EaseAt(double fraction) const {
  if (customEase_) return customEase_(static_cast<float>(fraction));
  if (ease_ == Ease::Linear) return std::clamp(fraction, 0.0, 1.0);
  return Evaluate(ease_, static_cast<float>(fraction));
}

bool Tween::Fire(const std::function<void()>& f) {
  if (f) {
    auto call = f;  // the callback may replace itself
    call();
  }
  return alive_;
}

void Tween::ResetClock() {
  elapsed_ = 0;
  loop_ = 0;
  atEnd_ = false;
}

void Tween::Rewind() {
  if (!started_) return;
  // started_ stays set, so playing again does not repeat Begin or onStart_, and the delay is spent
  // showing the start.
  ResetClock();
  RenderLoop(0, 0.0, false);
}

void Tween::Kill(bool complete) {
  if (!alive_) return;
  if (busy_) {
    if (complete) {
      completeRequested_ = true;
    } else {
      MarkDead();
    }
    return;
  }
  if (complete && !TargetGone()) {
    Engine::RunningScope running(hasOwner_ ? owner_.Get() : Engine::runningComponent());
    Engine::Guard(where_, [this] { Goto(loops_ < 0 ? elapsed_ : totalLength(), true); });
  }
  // Completing leaves a nested tween alive, and a tween whose target is gone skips completion, so
  // both still need this.
  MarkDead();
}

void Tween::MarkDead() {
  if (!alive_) return;
  alive_ = false;
  OnDead();
}

}  // namespace engine
