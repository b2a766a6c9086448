#pragma once
// Routines: C++20 coroutines that wait and resume on later frames.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);   // scaled time
//     co_await NextFrame();
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherRoutine();         // runs it as a nested routine and waits for its end
//   }
//   StartRoutine([this] { return Blink(); });
//
// A wait ends on the first frame whose elapsed time reaches it, in the routine phase after the
// updates (WaitForEndOfFrame: in the end-of-frame phase of the same frame). A routine never
// resumes twice in the frame it suspended in, except after WaitForEndOfFrame.
//
// A coroutine lambda's captures live in the lambda object, not in the coroutine: routines are
// started from the callable that makes them (StartRoutine([&]() -> Routine { ... })), which is
// kept alive for as long as the routine runs; a routine already made cannot be started.

#include "engine/core/Handle.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Routine };
  Kind kind = Kind::None;
  double seconds = 0.0;
  double startTime = 0.0;
  long suspendFrame = 0;
  std::function<bool()> condition;
  std::weak_ptr<RoutineState> other;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle Release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

  // co_await on a Routine runs it nested in the awaiting one.
  struct NestedAwaiter;
  NestedAwaiter operator co_await() &&;

 private:
  Handle h_;
};

struct Routine::NestedAwaiter {
  Routine routine;
  std::shared_ptr<RoutineState> child;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{std::move(*this), nullptr}; }

// A reference to a started routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  const std::weak_ptr<RoutineState>& state() const { return state_; }

  // co_await on a handle waits until that routine ends.
  struct Awaiter {
    std::weak_ptr<RoutineState> other;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

 private:
  std::weak_ptr<RoutineState> state_;
};

// The waits a routine can co_await.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter WaitForEndOfFrame();
WaitAwaiter WaitForSeconds(double seconds);
WaitAwaiter WaitForSecondsRealtime(double seconds);
WaitAwaiter WaitUntil(std::function<bool()> condition);
WaitAwaiter WaitWhile(std::function<bool()> condition);

struct RoutineState {
  Routine::Handle coroutine;
  Handle<Component> owner;
  bool hasOwner = false;
  std::string ownerName;
  bool done = false;
  bool resuming = false;
  std::shared_ptr<RoutineState> nested;  // the nested routine this one waits on
  RoutineState* parent = nullptr;
  std::shared_ptr<void> keepAlive;  // a lambda whose captures the routine uses
  ~RoutineState();
};

// Runs every routine of one engine.
class RoutineScheduler {
 public:
  ~RoutineScheduler();

  // Starts a routine made by calling `factory`, kept alive while the routine runs, owned by
  // `owner` (or by nobody, for nullptr), and runs it to its first wait.
  template <class F>
  RoutineHandle StartLambda(Component* owner, F&& factory) {
    auto holder = std::make_shared<std::decay_t<F>>(std::forward<F>(factory));
    Routine r = (*holder)();
    return Start(owner, std::move(r), holder);
  }
  void Stop(const RoutineHandle& routine);
  void StopAllOwnedBy(const Component* owner);
  void StopAll();

  // Frame phases: the routine phase after the updates, and the end-of-frame phase.
  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();

  size_t runningCount() const;

 private:
  friend struct Routine::NestedAwaiter;
  friend class Component;
  RoutineHandle Start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive);
  std::shared_ptr<RoutineState> Launch(Component* owner, Routine::Handle h, RoutineState* parent,
                                      std::shared_ptr<void> keepAlive = nullptr);
  void Resume(const std::shared_ptr<RoutineState>& s);
  bool Ready(const RoutineState& s, bool endOfFrame) const;
  void Finish(RoutineState& s);
  void Compact();

  std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace engine
