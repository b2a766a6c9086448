#pragma once
// The base of every behaviour on a scene object. The engine calls, in this order:
// Awake and OnEnable (inside the call that adds the component or instantiates its object),
// Start (before the first Update), Update every frame, LateUpdate, FixedUpdate at the fixed
// interval, OnDisable and OnDestroy.
//
// A frame costs what its components use: the engine's own Update, LateUpdate and FixedUpdate mark
// the component as having none of that kind, and the engine stops calling it for that kind (so a
// class that overrides one of them never calls the base's).

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"

#include <functional>
#include <string>

namespace engine {

class Component : public SceneEntity {
 public:
  Component() = default;
  ~Component() override = default;

  Object& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Engine& engine() const { return object_->engine(); }
  const std::string& name() const { return object_->name(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && awoken_ && object_->activeInHierarchy(); }

  template <class T>
  T* GetComponent() const { return object_->GetComponent<T>(); }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return object_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const { return object_->GetComponentInParent<T>(); }

  // Routines owned by this component: they stop when it is destroyed or its object deactivated.
  // The routine runs at once up to its first wait.
  //
  // A routine is started from what makes it, never from a routine already made: a coroutine
  // lambda itself (StartRoutine([this]() -> Routine { ... })), which is kept alive with its
  // captures for as long as the routine runs, or a plain lambda that calls a coroutine member
  // (StartRoutine([this] { return Blink(0.5f); })), whose arguments the routine keeps. So
  // StartRoutine(lambda()), whose captures would die with the temporary lambda, does not
  // compile.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<Routine, F&>>>
  RoutineHandle StartRoutine(F&& makeRoutine) {
    auto maker = std::make_shared<std::decay_t<F>>(std::forward<F>(makeRoutine));
    Routine routine = (*maker)();
    return StartMadeRoutine(std::move(routine), std::move(maker));
  }
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Calls `call` after `delaySeconds` of scaled time, under `name` (for CancelInvoke and IsInvoking).
  void Invoke(const std::string& name, float delaySeconds, std::function<void()> call);
  // Calls `call` after `delaySeconds`, then every `repeatSeconds`, until cancelled.
  void InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds, std::function<void()> call);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // A one-line account of what the component shows, for scene dumps (empty: nothing to tell).
  virtual std::string Describe() const { return {}; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { frameCallsLacking_ |= kLacksUpdate; }
  virtual void LateUpdate() { frameCallsLacking_ |= kLacksLateUpdate; }
  virtual void FixedUpdate() { frameCallsLacking_ |= kLacksFixedUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Engine;
  friend class Object;

  // Starts `routine`, keeping `maker` (what made it) alive while it runs.
  RoutineHandle StartMadeRoutine(Routine routine, std::shared_ptr<void> maker);

  static constexpr unsigned char kLacksUpdate = 1, kLacksLateUpdate = 2, kLacksFixedUpdate = 4;

  Object* object_ = nullptr;
  unsigned char frameCallsLacking_ = 0;  // the kinds of frame call the class does not have
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool pendingDestroy_ = false;
};

// A handle to a component of any type.
template <class T>
using ComponentHandle = Handle<T>;

}  // namespace engine
