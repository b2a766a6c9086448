/*
 * Reads animator controllers from JSON into constant objects that animators share. Load looks in a
 * cache by name, then reads the content text and passes it through Parse to FromJson, which checks
 * it and replaces parameter and state names by indexes. The small readers at the top throw on bad
 * input, and FromJson turns that into a result with an error text and no controller. Stepping code
 * relies on the checks made here, such as lengths above 0 and condition modes that suit their
 * parameter.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/scene/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

using nlohmann::json;

// Lets the readers give up at any depth; FromJson catches it and puts the controller's name before
// the message.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) { throw ParseError(what); }

// The fallback applies only to a missing key. A key that is present with the wrong type, null
// included, fails, and the readers below keep the same rule.
std::string Str(const json& o, const char* key, const std::string& fallback = {}) {
  if (!o.contains(key)) return fallback;
  if (!o[key].is_string()) Fail(std::string("\"") + key + "\" must be text");
  return o[key].get<std::string>();
}

float Num(const json& o, const char* key, float fallback) {
  if (!o.contains(key)) return fallback;
  if (!o[key].is_number()) Fail(std::string("\"") + key + "\" must be a number");
  float v = o[key].get<float>();
  // A number such as 1e300 is valid JSON but too large for a float, so the check comes after the
  // conversion.
  if (!std::isfinite(v)) Fail(std::string("\"") + key + "\" must be finite");
  return v;
}

int Int(const json& o, const char* key, int fallback) {
  if (!o.contains(key)) return fallback;
  // A value written as 2.0 is refused, since the JSON library holds it as a floating-point number.
  if (!o[key].is_number_integer()) Fail(std::string("\"") + key + "\" must be a whole number");
  return o[key].get<int>();
}

bool Bool(const json& o, const char* key, bool fallback) {
  if (!o.contains(key)) return fallback;
  if (!o[key].is_boolean()) Fail(std::string("\"") + key + "\" must be true or false");
  return o[key].get<bool>();
}

// Returns a reference into `o`, or to one lasting empty list, so callers can loop without testing
// for the key. `o` must outlive the loop.
const json& Array(const json& o, const char* key) {
  static const json empty = json::array();
  if (!o.contains(key)) return empty;
  if (!o[key].is_array()) Fail(std::string("\"") + key + "\" must be a list");
  return o[key];
}

AnimatorParameterType ParameterType(const std::string& t) {
  if (t == "float") return AnimatorParameterType::Float;
  if (t == "int") return AnimatorParameterType::Int;
  if (t == "bool") return AnimatorParameterType::Bool;
  if (t == "trigger") return AnimatorParameterType::Trigger;
  Fail("unknown parameter type \"" + t + "\"");
}

// Rejects pairs that make no sense for the type, such as "greater" on a bool or "ifNot" on a
// trigger. Animator::ConditionsMet has no error path and depends on this.
AnimatorConditionMode ConditionMode(const std::string& m, AnimatorParameterType type, const std::string& param) {
  static const std::map<std::string, AnimatorConditionMode> modes{
      {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
      {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
      {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
  auto it = modes.find(m);
  if (it == modes.end()) Fail("unknown condition mode \"" + m + "\"");
  AnimatorConditionMode mode = it->second;
  bool flag = mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
  bool ok = false;
  switch (type) {
    case AnimatorParameterType::Trigger: ok = mode == AnimatorConditionMode::If; break;
    case AnimatorParameterType::Bool: ok = flag; break;
    case AnimatorParameterType::Int: ok = !flag; break;
    case AnimatorParameterType::Float: ok = mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less; break;
  }
  if (!ok) Fail("condition mode \"" + m + "\" does not suit parameter \"" + param + "\"");
  return mode;
}

std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

}  // namespace

// Exact, case-sensitive search that returns -1 when nothing matches. It also works on a
// half-filled controller, which is how FromJson finds duplicates.
int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

AnimatorControllerResult AnimatorController::Parse(std::string_view jsonText, const std::string& name) {
  JsonText::Result read = JsonText::Parse(jsonText);
  if (!read.ok) return {nullptr, "animator controller '" + name + "': not valid JSON: " + JsonText::Describe(read)};
  return FromJson(read.value, name);
}

// Builds in the order parameters, states, default state, transitions, since transitions refer to
// the others by index. The first failure discards everything read so far.
AnimatorControllerResult AnimatorController::FromJson(const json& j, const std::string& name) {
  auto c = std::make_shared<AnimatorController>();
  try {
    if (!j.is_object()) Fail("the controller must be an object");
    // A name in the JSON wins over the requested one; error messages still use the requested one.
    c->name = Str(j, "name", name);

    for (const json& p : Array(j, "parameters")) {
      if (!p.is_object()) Fail("a parameter must be an object");
      AnimatorParameter param;
      param.name = Str(p, "name");
      if (param.name.empty()) Fail("a parameter has no name");
      if (c->FindParameter(param.name) >= 0) Fail("parameter \"" + param.name + "\" is given twice");
      param.type = ParameterType(Str(p, "type", "float"));
      switch (param.type) {
        case AnimatorParameterType::Float: param.defaultFloat = Num(p, "default", 0); break;
        case AnimatorParameterType::Int: param.defaultInt = Int(p, "default", 0); break;
        case AnimatorParameterType::Bool: param.defaultBool = Bool(p, "default", false); break;
        // A "default" given for a trigger is not read.
        case AnimatorParameterType::Trigger: break;
      }
      c->parameters.push_back(std::move(param));
    }

    const json& states = Array(j, "states");
    // At least one state is needed for the default state further down, which calls front().
    if (states.empty()) Fail("there are no states");
    for (const json& s : states) {
      if (!s.is_object()) Fail("a state must be an object");
      AnimatorState st;
      st.name = Str(s, "name");
      if (st.name.empty()) Fail("a state has no name");
      // Transitions use this word in "from" for any current state, so a state of that name could
      // not be told apart.
      if (st.name == "AnyState") Fail("\"AnyState\" is not a state name");
      if (c->FindState(st.name) >= 0) Fail("state \"" + st.name + "\" is given twice");
      // The presence of "length" marks a clip. Without one the length is 1, so normalised time
      // equals seconds in the state, scaled by the speeds.
      st.hasClip = s.contains("length");
      st.length = Num(s, "length", 1);
      // The length is the divisor for normalised time and loop numbers.
      if (st.length <= 0) Fail("state \"" + st.name + "\" has a length of 0 or less");
      st.loop = Bool(s, "loop", false);
      st.speed = Num(s, "speed", 1);
      // A speed of 0 is allowed and holds the state at its start time.
      if (st.speed < 0) Fail("state \"" + st.name + "\" has a negative speed");
      for (const json& e : Array(s, "events")) {
        if (!e.is_object()) Fail("an event of state \"" + st.name + "\" must be an object");
        if (!st.hasClip) Fail("state \"" + st.name + "\" has events but no clip length");
        AnimationEvent ev;
        ev.functionName = Str(e, "function");
        if (ev.functionName.empty()) Fail("an event of state \"" + st.name + "\" names no function");
        ev.time = Num(e, "time", 0);
        // Both ends are allowed: an event at exactly the clip length fires when the end is
        // reached.
        if (ev.time < 0 || ev.time > st.length)
          Fail("event \"" + ev.functionName + "\" lies outside the clip of state \"" + st.name + "\"");
        ev.stringParameter = Str(e, "string");
        ev.intParameter = Int(e, "int", 0);
        ev.floatParameter = Num(e, "float", 0);
        st.events.push_back(std::move(ev));
      }
      // FireEvents walks the list as it stands, so it must be in time order. Being stable, the
      // sort keeps the written order for equal times: 0.5 a, 0.2 b, 0.5 c becomes b, a, c.
      std::stable_sort(st.events.begin(), st.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
      for (const json& curve : Array(s, "curves")) {
        if (!st.hasClip) Fail("state \"" + st.name + "\" has curves but no clip length");
        // Turns a curve's runtime_error into a ParseError, which the outer handler catches. JSON
        // library exceptions are not runtime_errors and go straight to their own handler.
        try {
          st.curves.push_back(ClipCurve::Read(curve, st.length, "state " + st.name));
        } catch (const std::runtime_error& e) {
          Fail(e.what());
        }
      }
      for (const json& b : Array(s, "behaviours")) {
        if (!b.is_object()) Fail("a behaviour of state \"" + st.name + "\" must be an object");
        // Copies the whole object, so the fields outlive `j` and each animator can create its own
        // behaviour from them.
        AnimatorBehaviourSpec behaviour{Str(b, "type"), std::make_shared<const json>(b)};
        if (behaviour.type.empty()) Fail("a behaviour of state \"" + st.name + "\" names no type");
        st.behaviours.push_back(std::move(behaviour));
      }
      c->states.push_back(std::move(st));
    }

    // Without "defaultState", the first state listed is used.
    std::string def = Str(j, "defaultState", c->states.front().name);
    c->defaultState = c->FindState(def);
    if (c->defaultState < 0) Fail("default state \"" + def + "\" does not exist");

    for (const json& t : Array(j, "transitions")) {
      if (!t.is_object()) Fail("a transition must be an object");
      AnimatorTransition tr;
      std::string from = Str(t, "from"), to = Str(t, "to");
      // A missing "from" fails here too, because no state may have an empty name.
      if (from != "AnyState") {
        tr.from = c->FindState(from);
        if (tr.from < 0) Fail("transition from unknown state \"" + from + "\"");
      }
      tr.to = c->FindState(to);
      if (tr.to < 0) Fail("transition to unknown state \"" + to + "\"");
      // Presence decides, not the value: the fallback of 1 below is never tested while hasExitTime
      // is false.
      tr.hasExitTime = t.contains("exitTime");
      tr.exitTime = Num(t, "exitTime", 1);
      if (tr.exitTime < 0) Fail("transition from \"" + from + "\" has a negative exit time");
      // Read for every transition, but the animator consults it only for those from AnyState.
      tr.canTransitionToSelf = Bool(t, "canTransitionToSelf", true);
      tr.offset = Num(t, "offset", 0);
      for (const json& k : Array(t, "conditions")) {
        if (!k.is_object()) Fail("a condition must be an object");
        std::string pname = Str(k, "parameter");
        int p = c->FindParameter(pname);
        if (p < 0) Fail("condition on unknown parameter \"" + pname + "\"");
        AnimatorCondition cond;
        cond.parameter = p;
        // The mode falls back to "if", which suits bools and triggers; an int or float condition
        // must name its mode or it fails.
        cond.mode = ConditionMode(Str(k, "mode", "if"), c->parameters[static_cast<size_t>(p)].type, pname);
        cond.threshold = Num(k, "threshold", 0);
        tr.conditions.push_back(cond);
      }
      // Such a transition would hold at every step and leave the state at once.
      if (tr.conditions.empty() && !tr.hasExitTime)
        Fail("transition from \"" + from + "\" to \"" + to + "\" has neither conditions nor an exit time");
      c->transitions.push_back(std::move(tr));
    }
  } catch (const ParseError& e) {
    return {nullptr, "animator controller '" + name + "': " + e.what()};
  } catch (const json::exception& e) {
    return {nullptr, "animator controller '" + name + "': " + e.what()};
  }
  return {std::move(c), {}};
}

// Returns the same shared controller for repeated calls with one name. Failures are not cached, so
// a later call reads the content again.
AnimatorControllerResult AnimatorController::Load(const std::string& name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return {it->second, {}};
  Content::Text text = Content::ReadNamed("animators", "Animator controller", name);
  if (!text.ok) return {nullptr, text.error};
  auto result = Parse(text.text, name);
  if (!result.ok()) {
    Log::Error("{}", result.error);
    return result;
  }
  cache[name] = result.controller;
  return result;
}

// Animators that hold a controller keep it alive through their shared pointer; only later loads
// read anew.
void AnimatorController::ClearCache() { Cache().clear(); }

}  // namespace engine
