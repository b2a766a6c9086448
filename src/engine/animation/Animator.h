#pragma once
// Plays an animator controller: one state at a time, moved along by parameters, triggers and
// exit times, with clip events calling named operations of the object's receivers
// (AnimationEventReceiver).
//
// Timing. The animator advances in its LateUpdate, by the frame's scaled time (unscaled when
// useUnscaledTime) times `speed` and the state's speed. That is after Update, routines, delayed
// calls and tweens of the frame, so parameters and triggers set in those are seen in the same
// frame. In one step: the clip time moves on; every clip event whose time was reached in the step
// is delivered (an event at the very start of a state on the state's first step); the finish
// notice of a non-looping state whose end was reached goes out; the state's behaviours get
// OnStateUpdate; then at most one transition is taken, AnyState transitions first, then those of
// the current state, each in the order given. A transition that needs a trigger consumes it; a
// trigger stays set until a transition takes it or ResetTrigger clears it. An exit time below 1
// of a looping state is met once per loop, at the step that passes it; any other exit time is met
// as long as the normalised time is at or beyond it. Switching states (a transition or Play) is
// immediate: the old state's behaviours get OnStateExit, the new state starts at its offset and
// its behaviours get OnStateEnter; its time moves from the next step on.
//
// Clip curves are applied after the clip time moves in a step, before its events, and at the
// start time when a state is entered.
//
// Enabling the animator (its object shown again) puts the default state and default parameter
// values back, unless keepStateOnDisable is set.

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animator : public Component {
 public:
  // Sets the controller (nullptr for none); parameters take their defaults and, when the animator
  // is running, the default state is entered at once.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  // The controller of content/animators/<name>.json; false (logged) when it cannot be read.
  bool SetController(const std::string& name);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  // ---- parameters (an unknown name or the wrong type is logged and changes nothing)
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // ---- states
  // Switches to the state at once, at a normalised time; false (logged) for an unknown state or
  // an animator that is not running.
  bool Play(const std::string& stateName, float normalizedTime = 0);
  bool HasState(const std::string& stateName) const;
  // The current state's name ("" with none).
  const std::string& currentStateName() const;
  bool IsInState(const std::string& stateName) const { return currentStateName() == stateName; }
  // Time in the state over its clip length (goes past 1 for a clip that does not loop).
  float normalizedTime() const;
  // Seconds one pass of the current state lasts (clip length over the state's speed), 0 with none.
  float currentStateLength() const;
  bool currentStateLoops() const;
  // The clips playing on the one layer: 1 while a state with a clip plays, else 0.
  int GetCurrentClipCount() const;

  float speed() const { return speed_; }
  // Negative speeds count as 0 (clips do not play backwards).
  void SetSpeed(float speed) { speed_ = speed; }
  bool useUnscaledTime() const { return unscaled_; }
  void SetUseUnscaledTime(bool unscaled) { unscaled_ = unscaled; }
  bool keepStateOnDisable() const { return keepState_; }
  void SetKeepStateOnDisable(bool keep) { keepState_ = keep; }

  // Attaches a behaviour to a state of the current controller; false for an unknown state.
  // Behaviours attached this way go when the controller changes.
  bool AddStateBehaviour(const std::string& stateName, std::shared_ptr<AnimatorStateBehaviour> behaviour);
  // The first behaviour of type T on the state, or nullptr.
  template <class T>
  T* GetStateBehaviour(const std::string& stateName) const {
    int s = controller_ ? controller_->FindState(stateName) : -1;
    if (s < 0) return nullptr;
    for (auto& b : behaviours_[static_cast<size_t>(s)])
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  // Notices with the state's name: entered, left, and (non-looping states) end of clip reached.
  Signal<const std::string&>& stateEntered() { return entered_; }
  Signal<const std::string&>& stateExited() { return exited_; }
  Signal<const std::string&>& stateFinished() { return finished_; }

  // One step of `seconds` (before speeds), as the frame does in LateUpdate.
  void Advance(float seconds);

  std::string Describe() const override;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };

  const AnimatorState* State() const;
  int Param(const std::string& name, AnimatorParameterType type, const char* op) const;
  void ResetParameters();
  void MakeBehaviours();
  void Restart();
  void Switch(int state, float normalizedStart);
  bool FireEvents(const AnimatorState& st, double from, double to, bool inclusive, int generation);
  void Deliver(const AnimationEvent& event, const AnimatorState& st);
  bool ExitTimeMet(const AnimatorTransition& t, double fromNorm, double toNorm, bool inclusive) const;
  bool ConditionsMet(const AnimatorTransition& t) const;
  bool Alive(int generation) const;
  void ApplyCurves(const AnimatorState& st) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<std::vector<std::shared_ptr<AnimatorStateBehaviour>>> behaviours_;
  int current_ = -1;
  double time_ = 0;           // seconds into the current state's clip
  bool startInclusive_ = false;  // the state has not stepped yet: events at its start are due
  int generation_ = 0;        // grows with every state entry
  float speed_ = 1;
  bool unscaled_ = false;
  bool keepState_ = false;
  Signal<const std::string&> entered_;
  Signal<const std::string&> exited_;
  Signal<const std::string&> finished_;
};

}  // namespace engine
