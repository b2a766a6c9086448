/*
 * Runs a state machine over clip time. LateUpdate passes the frame time to Advance, which moves
 * the clock, applies curves, delivers events, updates behaviours and then takes at most one
 * transition through Switch. Events, behaviours and signals run foreign code that may call back
 * into the animator, so a step holds its own reference to the controller and compares generation_
 * after such calls, stopping when the state was left meanwhile. values_ and behaviours_ run
 * parallel to the controller's parameters and states, so they must be rebuilt together with it.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Clip times are reached within this many seconds, so that frame times that add up to an event's
// time a hair short of it still reach it on that frame. Windows are shifted by the same amount
// and never overlap, so no event is delivered twice.
constexpr double kReachEpsilon = 1e-6;
// At most this many loops of a very short clip deliver their events in one step.
constexpr long long kMaxLoopsPerStep = 1000;
// currentStateName returns a reference, so the name for "no state" has to be an object that
// outlives the call.
const std::string kNoState;
}  // namespace

// ---------------------------------------------------------------- controller and parameters

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // A step or switch whose callback led here sees the changed number and stops before it uses the
  // lists rebuilt below.
  ++generation_;
  controller_ = std::move(controller);
  // The old index has no meaning in the new controller. With -1 the Switch below also sends no
  // exit callbacks for the old state.
  current_ = -1;
  time_ = 0;
  ResetParameters();
  MakeBehaviours();
  // While the animator is not running, current_ stays -1, which makes OnEnable enter the default
  // state later even when keepState_ is set.
  if (controller_ && isActiveAndEnabled()) Switch(controller_->defaultState, 0);
}

bool Animator::SetController(const std::string& name) {
  auto result = AnimatorController::Load(name);
  if (!result.ok()) return false;
  SetController(result.controller);
  return true;
}

void Animator::ResetParameters() {
  values_.clear();
  if (!controller_) return;
  // Pushed in the controller's order, so an index from FindParameter is valid in both lists.
  for (auto& p : controller_->parameters) values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
}

void Animator::MakeBehaviours() {
  behaviours_.clear();
  if (!controller_) return;
  behaviours_.resize(controller_->states.size());
  // Behaviours that Create returns as null are left out. AddStateBehaviour refuses null too, so
  // the loops that call behaviours need no check.
  for (size_t s = 0; s < controller_->states.size(); ++s)
    for (auto& entry : controller_->states[s].behaviours)
      if (auto b = AnimatorStateBehaviour::Create(entry.type, *entry.fields)) behaviours_[s].push_back(std::move(b));
}

// Turns a name into an index that fits both parameters and values_, or logs the reason and returns
// -1. The setters then do nothing and the getters return false or 0. `op` is the caller's name,
// used in the messages and in the type check.
int Animator::Param(const std::string& name, AnimatorParameterType type, const char* op) const {
  if (!controller_) {
    Log::Warning("Animator on '{}' has no controller: {}('{}') ignored", this->name(), op, name);
    return -1;
  }
  int p = controller_->FindParameter(name);
  if (p < 0) {
    Log::Warning("Animator on '{}': parameter '{}' does not exist", this->name(), name);
    return -1;
  }
  AnimatorParameterType actual = controller_->parameters[static_cast<size_t>(p)].type;
  // A trigger may be read as a bool but not written as one: the test for the prefix "Get" lets
  // GetBool through and refuses SetBool.
  bool fits = actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger &&
                                 std::string_view(op).rfind("Get", 0) == 0);
  if (!fits) {
    Log::Warning("Animator on '{}': parameter '{}' is not of the type {} needs", this->name(), name, op);
    return -1;
  }
  return p;
}

void Animator::SetTrigger(const std::string& name) {
  if (int p = Param(name, AnimatorParameterType::Trigger, "SetTrigger"); p >= 0) values_[static_cast<size_t>(p)].b = true;
}

void Animator::ResetTrigger(const std::string& name) {
  if (int p = Param(name, AnimatorParameterType::Trigger, "ResetTrigger"); p >= 0) values_[static_cast<size_t>(p)].b = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  int p = Param(name, AnimatorParameterType::Trigger, "IsTriggerSet");
  return p >= 0 && values_[static_cast<size_t>(p)].b;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (int p = Param(name, AnimatorParameterType::Bool, "SetBool"); p >= 0) values_[static_cast<size_t>(p)].b = value;
}

bool Animator::GetBool(const std::string& name) const {
  int p = Param(name, AnimatorParameterType::Bool, "GetBool");
  return p >= 0 && values_[static_cast<size_t>(p)].b;
}

void Animator::SetInteger(const std::string& name, int value) {
  if (int p = Param(name, AnimatorParameterType::Int, "SetInteger"); p >= 0) values_[static_cast<size_t>(p)].i = value;
}

int Animator::GetInteger(const std::string& name) const {
  int p = Param(name, AnimatorParameterType::Int, "GetInteger");
  return p >= 0 ? values_[static_cast<size_t>(p)].i : 0;
}

void Animator::SetFloat(const std::string& name, float value) {
  if (int p = Param(name, AnimatorParameterType::Float, "SetFloat"); p >= 0) values_[static_cast<size_t>(p)].f = value;
}

float Animator::GetFloat(const std::string& name) const {
  int p = Param(name, AnimatorParameterType::Float, "GetFloat");
  return p >= 0 ? values_[static_cast<size_t>(p)].f : 0.0f;
}

bool Animator::HasParameter(const std::string& name) const { return controller_ && controller_->FindParameter(name) >= 0; }

// ---------------------------------------------------------------- states

const AnimatorState* Animator::State() const {
  if (!controller_ || current_ < 0) return nullptr;
  return &controller_->states[static_cast<size_t>(current_)];
}

bool Animator::Play(const std::string& stateName, float normalizedTime) {
  if (!controller_) {
    Log::Warning("Animator on '{}' has no controller: Play('{}') ignored", name(), stateName);
    return false;
  }
  int s = controller_->FindState(stateName);
  if (s < 0) {
    Log::Warning("Animator on '{}': state '{}' could not be found", name(), stateName);
    return false;
  }
  // The request is not kept for later: a subsequent OnEnable enters the default state or goes on
  // with the kept one.
  if (!isActiveAndEnabled()) {
    Log::Warning("Animator on '{}' is not running: Play('{}') ignored", name(), stateName);
    return false;
  }
  // Playing the state that is already current leaves and enters it anew, with all its exit and
  // enter callbacks.
  Switch(s, normalizedTime);
  return true;
}

bool Animator::HasState(const std::string& stateName) const { return controller_ && controller_->FindState(stateName) >= 0; }

const std::string& Animator::currentStateName() const {
  const AnimatorState* st = State();
  return st ? st->name : kNoState;
}

float Animator::normalizedTime() const {
  const AnimatorState* st = State();
  // time_ is not wrapped for looping states, so 5 seconds into a 2 second loop gives 2.5: two full
  // passes and a half.
  return st ? static_cast<float>(time_ / st->length) : 0.0f;
}

float Animator::currentStateLength() const {
  const AnimatorState* st = State();
  if (!st) return 0;
  // A 2 second clip at state speed 0.5 lasts 4 seconds. Speed 0 would divide by zero, so the plain
  // length is returned. The animator's own speed_ is not counted.
  return st->speed > 0 ? st->length / st->speed : st->length;
}

bool Animator::currentStateLoops() const {
  const AnimatorState* st = State();
  return st && st->loop;
}

int Animator::GetCurrentClipCount() const {
  const AnimatorState* st = State();
  return st && st->hasClip ? 1 : 0;
}

bool Animator::AddStateBehaviour(const std::string& stateName, std::shared_ptr<AnimatorStateBehaviour> behaviour) {
  int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0 || !behaviour) return false;
  // When the state is already current, the behaviour gets no OnStateEnter for this visit; its
  // first call may be OnStateUpdate or OnStateExit.
  behaviours_[static_cast<size_t>(s)].push_back(std::move(behaviour));
  return true;
}

// True while the animator still runs the same visit to a state. Entering the same state again also
// raises the generation, so comparing current_ alone would miss that.
bool Animator::Alive(int generation) const { return generation_ == generation && !isDestroyed() && isActiveAndEnabled(); }

void Animator::Restart() {
  ++generation_;
  // Keeps Switch from sending exit callbacks for the state that was current before the animator
  // was disabled.
  current_ = -1;
  ResetParameters();
  Switch(controller_->defaultState, 0);
}

// Leaves the current state, if there is one, and enters `state`, which must be a valid index. A
// callback may switch again; the inner call then completes and this one returns at its next
// generation check, so the latest request wins.
void Animator::Switch(int state, float normalizedStart) {
  const int gen = ++generation_;
  auto keep = controller_;  // callbacks may change the controller
  if (current_ >= 0) {
    const std::string oldName = keep->states[static_cast<size_t>(current_)].name;
    // A copy, because a callback may add a behaviour or set another controller, either of which
    // changes the list being walked.
    auto exiting = behaviours_[static_cast<size_t>(current_)];
    for (auto& b : exiting) {
      Engine::Guard("OnStateExit of '" + oldName + "'", [&] { b->OnStateExit(*this); });
      if (generation_ != gen) return;
    }
    Engine::Guard("state exit notice of '" + oldName + "'", [&] { exited_(oldName); });
    if (generation_ != gen) return;
  }
  // Set only after the exit callbacks, so during those currentStateName still gives the state
  // being left.
  current_ = state;
  const AnimatorState& st = keep->states[static_cast<size_t>(state)];
  // An offset of 0.25 into a 2 second clip starts at 0.5 seconds; a negative start counts as 0.
  time_ = std::max(0.0f, normalizedStart) * static_cast<double>(st.length);
  startInclusive_ = true;
  // Applied before the enter callbacks, so they find the transform already at the start of the new
  // clip.
  ApplyCurves(st);
  auto entering = behaviours_[static_cast<size_t>(state)];
  for (auto& b : entering) {
    Engine::Guard("OnStateEnter of '" + st.name + "'", [&] { b->OnStateEnter(*this); });
    if (generation_ != gen) return;
  }
  Engine::Guard("state entry notice of '" + st.name + "'", [&] { entered_(st.name); });
}

// ---------------------------------------------------------------- stepping

void Animator::OnEnable() {
  // With keepState_ set, a state entered earlier goes on where it stopped. The first enabling
  // still has to enter the default state.
  if (controller_ && (!keepState_ || current_ < 0)) Restart();
}

void Animator::LateUpdate() { Advance(unscaled_ ? engine().time().unscaledDeltaTime : engine().time().deltaTime); }

void Animator::Deliver(const AnimationEvent& event, const AnimatorState& st) {
  // The event belongs to the shared, constant controller, so the state's name is filled in on a
  // copy.
  AnimationEvent e = event;
  e.stateName = st.name;
  bool handled = false;
  auto components = gameObject().components();  // receivers may add or remove components
  for (auto& c : components) {
    // A receiver called earlier in this loop may have destroyed this component.
    if (c->isDestroyed()) continue;
    // The call stands left of `||`, so every receiver gets the event even after one has handled
    // it.
    if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get())) handled = r->ReceiveAnimationEvent(e) || handled;
  }
  if (!handled) Log::Warning("Animation event '{}' of state '{}' on '{}' has no receiver", e.functionName, st.name, name());
}

// Delivers the events after `from` up to and including `to`, plus those at `from` itself when
// `inclusive`. Returns false as soon as a handler has ended this visit to the state; the caller
// must then drop the rest of its step.
bool Animator::FireEvents(const AnimatorState& st, double from, double to, bool inclusive, int generation) {
  if (st.events.empty()) return true;
  // For a step from 0.5 to 0.6, an event at 0.6 is due and one at 0.5 is not, as the step before
  // delivered it.
  auto due = [&](double at) {
    return (at > from + kReachEpsilon || (inclusive && at >= from - kReachEpsilon)) && at <= to + kReachEpsilon;
  };
  if (!st.loop) {
    for (auto& e : st.events) {
      if (!due(e.time)) continue;
      Deliver(e, st);
      if (!Alive(generation)) return false;
    }
    return true;
  }
  const double length = st.length;
  // Loop k places an event at k * length + time. With length 2 and a step from 1.9 to 4.1, k runs
  // from 0 to 2; an event at 0.5 has the candidates 0.5, 2.5 and 4.5, and only 2.5 is due.
  long long k0 = static_cast<long long>(std::floor((from - kReachEpsilon) / length));
  long long k1 = static_cast<long long>(std::floor((to + kReachEpsilon) / length));
  // When a step spans too many loops, the oldest ones are skipped and the latest still deliver.
  k0 = std::max(k0, k1 - kMaxLoopsPerStep);
  for (long long k = k0; k <= k1; ++k)
    for (auto& e : st.events) {
      if (!due(static_cast<double>(k) * length + e.time)) continue;
      Deliver(e, st);
      if (!Alive(generation)) return false;
    }
  return true;
}

// Works in clip lengths rather than seconds. For a loop with exit time 0.75 and a step from 1.7 to
// 1.8, k becomes 1 and the pass at 1.75 lies in the step, so it is met; the next step starts at
// 1.8 and looks for 2.75.
bool Animator::ExitTimeMet(const AnimatorTransition& t, double fromNorm, double toNorm, bool inclusive) const {
  const AnimatorState& st = controller_->states[static_cast<size_t>(current_)];
  const double eps = kReachEpsilon / st.length;
  const double x = t.exitTime;
  if (st.loop && x < 1) {
    // Without movement no point of the loop is passed, so a stalled looping state does not meet
    // such an exit time.
    if (toNorm <= fromNorm) return false;
    // The first pass of x (in any loop) after the step's start.
    double k = inclusive ? std::ceil(fromNorm - eps - x) : std::floor(fromNorm + eps - x) + 1;
    k = std::max(k, 0.0);
    return x + k <= toNorm + eps;
  }
  return toNorm + eps >= x;
}

// All conditions must hold. An empty list gives true, which leaves the decision to the exit time
// alone.
bool Animator::ConditionsMet(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const AnimatorParameter& p = controller_->parameters[static_cast<size_t>(c.parameter)];
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (p.type) {
      case AnimatorParameterType::Trigger: ok = v.b; break;
      case AnimatorParameterType::Bool: ok = c.mode == AnimatorConditionMode::If ? v.b : !v.b; break;
      case AnimatorParameterType::Int: {
        float i = static_cast<float>(v.i);
        switch (c.mode) {
          case AnimatorConditionMode::Greater: ok = i > c.threshold; break;
          case AnimatorConditionMode::Less: ok = i < c.threshold; break;
          case AnimatorConditionMode::Equals: ok = i == c.threshold; break;
          case AnimatorConditionMode::NotEqual: ok = i != c.threshold; break;
          default: break;
        }
        break;
      }
      case AnimatorParameterType::Float:
        // Any mode but Greater counts as Less here; the parser admits just these two for floats.
        ok = c.mode == AnimatorConditionMode::Greater ? v.f > c.threshold : v.f < c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::Advance(float seconds) {
  if (!controller_ || current_ < 0 || !isActiveAndEnabled()) return;
  auto keep = controller_;  // callbacks may change the controller
  const AnimatorState& st = keep->states[static_cast<size_t>(current_)];
  const int gen = generation_;
  // With speed_ 2 and a state speed of 0.5, a frame of 0.1 seconds moves the clip by 0.1 seconds.
  const double rate = static_cast<double>(std::max(0.0f, speed_)) * st.speed;
  const double from = time_;
  const double to = time_ + static_cast<double>(std::max(0.0f, seconds)) * rate;
  const bool inclusive = startInclusive_;
  const bool moved = to > from;

  if (moved) {
    // Cleared only by a step that moves time, so events at the start of a state entered while
    // paused stay due.
    startInclusive_ = false;
    time_ = to;
    ApplyCurves(st);
    if (!FireEvents(st, from, to, inclusive, gen)) return;
    const double end = st.length;
    // True only in the step that crosses the end: for a 1 second clip, 0.9 to 1.1 sends the notice
    // and 1.1 to 1.2 does not.
    if (!st.loop && from + kReachEpsilon < end && end <= to + kReachEpsilon) {
      Engine::Guard("state finish notice of '" + st.name + "'", [&] { finished_(st.name); });
      if (!Alive(gen)) return;
    }
  }

  // From here on the step also runs when time stood still, so behaviours update and triggers can
  // cause transitions at speed 0.
  auto updating = behaviours_[static_cast<size_t>(current_)];
  for (auto& b : updating) {
    Engine::Guard("OnStateUpdate of '" + st.name + "'", [&] { b->OnStateUpdate(*this); });
    if (!Alive(gen)) return;
  }

  const double fromNorm = from / st.length, toNorm = to / st.length;
  // Triggers are cleared only once the exit time and all conditions hold, so a refused transition
  // uses none up. Clearing comes before Switch, so a trigger set again by an enter callback is not
  // lost.
  auto take = [&](const AnimatorTransition& t) {
    if (t.hasExitTime && !ExitTimeMet(t, fromNorm, toNorm, inclusive)) return false;
    if (!ConditionsMet(t)) return false;
    for (const AnimatorCondition& c : t.conditions)
      if (keep->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
        values_[static_cast<size_t>(c.parameter)].b = false;
    Switch(t.to, t.offset);
    return true;
  };
  // Without the self check, an AnyState transition on a bool that stays true would enter its
  // target again on every step.
  for (const AnimatorTransition& t : keep->transitions)
    if (t.from == AnimatorTransition::kAnyState && (t.canTransitionToSelf || t.to != current_) && take(t)) return;
  for (const AnimatorTransition& t : keep->transitions)
    if (t.from == current_ && take(t)) return;
}

void Animator::ApplyCurves(const AnimatorState& st) const {
  if (st.curves.empty()) return;
  // A loop wraps, so 5 seconds into a 2 second clip samples at 1 second; other clips hold their
  // last pose. time_ itself stays unwrapped because events and exit times count loops by it.
  const double clip = st.loop ? std::fmod(time_, static_cast<double>(st.length)) : std::min(time_, static_cast<double>(st.length));
  for (const ClipCurve& c : st.curves) c.Apply(transform(), static_cast<float>(clip));
}

std::string Animator::Describe() const {
  if (!controller_) return "no controller";
  std::string s = fmt::format("controller={} state={} time={:.2f}", controller_->name,
                              current_ >= 0 ? currentStateName() : "none", normalizedTime());
  if (speed_ != 1) s += fmt::format(" speed={:g}", speed_);
  return s;
}

}  // namespace engine
