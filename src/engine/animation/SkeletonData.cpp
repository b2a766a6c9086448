#include "engine/animation/SkeletonData.h"

#include "engine/scene/Content.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

std::map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SkeletonData>> cache;
  return cache;
}

}  // namespace

SkeletonData::SkeletonData(std::string n) : name(std::move(n)), skins{"default"} {}

bool SkeletonData::HasSkin(std::string_view skin) const { return std::find(skins.begin(), skins.end(), skin) != skins.end(); }

const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view animation) const {
  for (auto& a : animations)
    if (a.name == animation) return &a;
  return nullptr;
}

SkeletonData& SkeletonData::AddSkin(std::string skin) {
  if (!HasSkin(skin)) skins.push_back(std::move(skin));
  return *this;
}

bool SkeletonData::posed() const {
  return std::any_of(animations.begin(), animations.end(), [](const SkeletonAnimationData& a) { return !a.curves.empty(); });
}

SkeletonData& SkeletonData::AddAnimation(std::string animation, float duration, std::vector<SkeletonEvent> events,
                                         std::vector<ClipCurve> curves) {
  SkeletonAnimationData a{std::move(animation), std::max(0.0f, duration), std::move(events), std::move(curves)};
  for (auto& e : a.events) e.time = std::clamp(e.time, 0.0f, a.duration);
  std::stable_sort(a.events.begin(), a.events.end(), [](auto& x, auto& y) { return x.time < y.time; });
  for (auto& existing : animations)
    if (existing.name == a.name) {
      existing = std::move(a);
      return *this;
    }
  animations.push_back(std::move(a));
  return *this;
}

SkeletonDataResult SkeletonData::Parse(std::string_view jsonText, const std::string& name) {
  JsonText::Result read = JsonText::Parse(jsonText);
  if (!read.ok) return {nullptr, "skeleton '" + name + "': not valid JSON: " + JsonText::Describe(read)};
  return FromJson(read.value, name);
}

SkeletonDataResult SkeletonData::FromJson(const json& j, const std::string& name) {
  auto fail = [&](const std::string& what) { return SkeletonDataResult{nullptr, "skeleton '" + name + "': " + what}; };
  if (!j.is_object()) return fail("the skeleton must be an object");
  auto data = std::make_shared<SkeletonData>(j.value("name", name));
  try {
    if (j.contains("skins")) {
      if (!j["skins"].is_array()) return fail("\"skins\" must be a list");
      for (auto& s : j["skins"]) {
        if (!s.is_string() || s.get<std::string>().empty()) return fail("a skin name must be text");
        data->AddSkin(s.get<std::string>());
      }
    }
    if (j.contains("animations")) {
      if (!j["animations"].is_array()) return fail("\"animations\" must be a list");
      for (auto& a : j["animations"]) {
        if (!a.is_object()) return fail("an animation must be an object");
        std::string an = a.value("name", std::string());
        if (an.empty()) return fail("an animation has no name");
        if (data->FindAnimation(an)) return fail("animation \"" + an + "\" is given twice");
        float duration = a.value("duration", 0.0f);
        if (!std::isfinite(duration) || duration < 0) return fail("animation \"" + an + "\" has a bad duration");
        std::vector<SkeletonEvent> events;
        if (a.contains("events")) {
          if (!a["events"].is_array()) return fail("the events of \"" + an + "\" must be a list");
          for (auto& e : a["events"]) {
            if (!e.is_object()) return fail("an event of \"" + an + "\" must be an object");
            SkeletonEvent ev;
            ev.name = e.value("name", std::string());
            if (ev.name.empty()) return fail("an event of \"" + an + "\" has no name");
            ev.time = e.value("time", 0.0f);
            if (!std::isfinite(ev.time) || ev.time < 0 || ev.time > duration)
              return fail("event \"" + ev.name + "\" lies outside animation \"" + an + "\"");
            ev.intValue = e.value("int", 0);
            ev.floatValue = e.value("float", 0.0f);
            ev.stringValue = e.value("string", std::string());
            events.push_back(std::move(ev));
          }
        }
        std::vector<ClipCurve> curves;
        if (a.contains("curves")) {
          if (!a["curves"].is_array()) return fail("the curves of \"" + an + "\" must be a list");
          try {
            for (auto& c : a["curves"]) curves.push_back(ClipCurve::Read(c, duration, "animation " + an));
          } catch (const std::runtime_error& e) {
            return fail(e.what());
          }
        }
        data->AddAnimation(an, duration, std::move(events), std::move(curves));
      }
    }
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  return {std::move(data), {}};
}

SkeletonDataResult SkeletonData::Load(const std::string& name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return {it->second, {}};
  Content::Text text = Content::ReadNamed("skeletons", "Skeleton", name);
  if (!text.ok) return {nullptr, text.error};
  auto result = Parse(text.text, name);
  if (!result.ok()) {
    Log::Error("{}", result.error);
    return result;
  }
  cache[name] = result.data;
  return result;
}

void SkeletonData::ClearCache() { Cache().clear(); }

}  // namespace engine
