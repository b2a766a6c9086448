/*
 * Runs coroutines across frames. Starting one gives it a shared RoutineState, adds it to routines_
 * and resumes it at once up to its first wait. The awaiters store a stamped RoutineWait in the
 * promise, which Ready tests in the two frame phases before Resume continues the coroutine.
 * Completion, failure and stopping all end in Finish, which marks the state done and destroys the
 * frame, though a coroutine that is running at that moment is destroyed after it returns to
 * Resume. Compact then drops the ended states.
 */
#include "engine/time/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr double kTimeEpsilon = 1e-9;

// kind must be set before this call, as it picks the clock the wait is measured on.
void Stamp(RoutineWait& wait) {
  const Time& t = Engine::Get().time();
  wait.suspendFrame = t.frameCount;
  wait.startTime = wait.kind == RoutineWait::Kind::RealSeconds ? t.unscaledTime : t.time;
}

std::string Describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// The body runs before the members go, so the frame is destroyed while keepAlive still holds the
// lambda whose captures it uses.
RoutineState::~RoutineState() {
  if (coroutine && !resuming) coroutine.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->done;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
  auto s = other.lock();
  return !s || s->done;
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) const {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Routine;
  w.other = other;
  Stamp(w);
  h.promise().wait = std::move(w);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  Stamp(wait);
  h.promise().wait = std::move(wait);
}

namespace {
WaitAwaiter MakeWait(RoutineWait::Kind kind, double seconds = 0.0, std::function<bool()> condition = {}) {
  WaitAwaiter a;
  a.wait.kind = kind;
  a.wait.seconds = seconds;
  a.wait.condition = std::move(condition);
  return a;
}
}  // namespace

WaitAwaiter NextFrame() { return MakeWait(RoutineWait::Kind::NextFrame); }
WaitAwaiter WaitForEndOfFrame() { return MakeWait(RoutineWait::Kind::EndOfFrame); }
WaitAwaiter WaitForSeconds(double seconds) { return MakeWait(RoutineWait::Kind::ScaledSeconds, seconds); }
WaitAwaiter WaitForSecondsRealtime(double seconds) { return MakeWait(RoutineWait::Kind::RealSeconds, seconds); }
WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return MakeWait(RoutineWait::Kind::Until, 0.0, std::move(condition));
}
WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return WaitUntil([c = std::move(condition)] { return !c(); });
}

bool Routine::NestedAwaiter::await_suspend(Handle parent) {
  RoutineState* parentState = parent.promise().state;
  Component* owner = parentState && parentState->hasOwner ? parentState->owner.Get() : nullptr;
  // Launch runs the child to its first wait before it returns. When the owner no longer resolves,
  // the child copies the parent's owner handle, so the owner check in ResumeFrameWaits applies to
  // it too.
  child = Engine::Get().routines().Launch(owner, routine.Release(), parentState);
  if (parentState && parentState->done) {
    // The nested routine stopped this one on its first run: this one goes no further (and takes
    // the nested one with it once its resumption is over).
    if (child && !child->done) parentState->nested = child;
    return true;
  }
  if (!child || child->done) return false;  // finished at once: carry on without a frame's delay
  if (parentState) parentState->nested = child;
  RoutineWait w;
  w.kind = RoutineWait::Kind::Routine;
  w.other = child;
  Stamp(w);
  parent.promise().wait = std::move(w);
  return true;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive) {
  if (!routine.valid()) return {};
  if (owner && !owner->gameObject().activeInHierarchy()) {
    Log::Warning("Routine couldn't be started because the object '{}' is inactive", owner->name());
    return {};
  }
  return RoutineHandle(Launch(owner, routine.Release(), nullptr, std::move(keepAlive)));
}

std::shared_ptr<RoutineState> RoutineScheduler::Launch(Component* owner, Routine::Handle h, RoutineState* parent,
                                                      std::shared_ptr<void> keepAlive) {
  auto s = std::make_shared<RoutineState>();
  s->coroutine = h;
  s->keepAlive = std::move(keepAlive);
  s->parent = parent;
  if (owner) {
    s->owner = MakeHandle(owner);
    s->hasOwner = true;
    s->ownerName = owner->name();
  } else if (parent) {
    s->owner = parent->owner;
    s->hasOwner = parent->hasOwner;
    s->ownerName = parent->ownerName;
  }
  // This and the list entry come before Resume: the first run may await a nested routine, which
  // finds its parent through state, or call StopAll, which has to find this routine in the list.
  h.promise().state = s.get();
  routines_.push_back(s);
  Resume(s);
  return s;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || !s->coroutine) return;
  auto keep = s;  // the routine may stop itself or be dropped from the list while it runs
  // While this is set, Finish leaves the frame alone: destroying a coroutine that is not suspended
  // is undefined behaviour.
  s->resuming = true;
  s->nested.reset();
  s->coroutine.promise().wait = RoutineWait{};
  {
    Engine::RunningScope running(s->hasOwner ? s->owner.Get() : nullptr);
    s->coroutine.resume();
  }
  s->resuming = false;
  auto& promise = s->coroutine.promise();
  // A failure does not spread upwards: a routine awaiting this one sees it as done and carries on.
  if (promise.error) {
    Log::Error("Routine of '{}' failed: {}", s->ownerName.empty() ? "engine" : s->ownerName, Describe(promise.error));
    promise.error = nullptr;
    Finish(*s);
  } else if (s->coroutine.done() || s->done) {
    Finish(*s);
  }
}

bool RoutineScheduler::Ready(const RoutineState& s, bool endOfFrame) const {
  const RoutineWait& w = s.coroutine.promise().wait;
  const Time& t = Engine::Get().time();
  if (w.kind == RoutineWait::Kind::EndOfFrame) return endOfFrame;
  if (endOfFrame || t.frameCount <= w.suspendFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame: return true;
    // A 0.5 s wait stamped at 10.0 is not ready at 10.48 but is at 10.51. A wait that follows is
    // stamped with 10.51, so the excess is not carried over.
    case RoutineWait::Kind::ScaledSeconds: return t.time - w.startTime + kTimeEpsilon >= w.seconds;
    case RoutineWait::Kind::RealSeconds: return t.unscaledTime - w.startTime + kTimeEpsilon >= w.seconds;
    case RoutineWait::Kind::Until: return !w.condition || w.condition();
    case RoutineWait::Kind::Routine: {
      auto o = w.other.lock();
      return !o || o->done;
    }
    case RoutineWait::Kind::EndOfFrame: break;
  }
  return false;
}

// Can do its work in two steps: a stop from inside the routine marks it done, and the later call
// from Resume destroys the frame. Ending a routine also ends its nested one, but not its parent.
void RoutineScheduler::Finish(RoutineState& s) {
  if (s.done && !s.coroutine) return;
  s.done = true;
  if (s.nested) {
    auto nested = std::move(s.nested);
    Finish(*nested);
  }
  if (!s.resuming && s.coroutine) {
    s.coroutine.destroy();
    s.coroutine = nullptr;
  }
}

void RoutineScheduler::Stop(const RoutineHandle& routine) {
  if (auto s = routine.state().lock()) Finish(*s);
}

void RoutineScheduler::StopAllOwnedBy(const Component* owner) {
  if (!owner) return;
  const int id = owner->GetInstanceID();
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->hasOwner && s->owner.instanceId() == id) Finish(*s);
  }
}

void RoutineScheduler::StopAll() {
  auto all = routines_;
  for (auto& s : all) Finish(*s);
  routines_.clear();
}

void RoutineScheduler::ResumeFrameWaits() {
  // Routines started during the pass are appended past count and have already run to their first
  // wait. The size check covers StopAll emptying the list midway.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->done || s->resuming) continue;
    if (s->hasOwner) {
      Component* owner = s->owner.Get();
      // An owner that is gone or inactive ends the routine for good; reactivating it later does
      // not resume it.
      if (!owner || !owner->gameObject().activeInHierarchy()) {
        Finish(*s);
        continue;
      }
    }
    bool ready = false;
    // WaitUntil conditions run here, outside the coroutine, so the promise does not catch what
    // they throw.
    try {
      ready = Ready(*s, false);
    } catch (const std::exception& e) {
      Log::Error("Routine of '{}' failed in its wait: {}", s->ownerName, e.what());
      Finish(*s);
      continue;
    }
    // A nested routine sits after its parent in the list, so when it runs to its end here the
    // parent has been visited already and carries on in a later pass.
    if (ready) Resume(s);
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (s->done || s->resuming) continue;
    if (Ready(*s, true)) Resume(s);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done && !s->resuming; });
}

size_t RoutineScheduler::runningCount() const {
  size_t n = 0;
  for (auto& s : routines_) n += s->done ? 0 : 1;
  return n;
}

}  // namespace engine
