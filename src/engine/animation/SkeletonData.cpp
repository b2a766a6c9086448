/*
 * Turns skeleton JSON into shared, read-only SkeletonData and remembers loaded skeletons by name.
 * Load tries the cache, then reads the text and hands it to Parse, which hands the parsed JSON to
 * FromJson. FromJson fills the skeleton through the same AddSkin and AddAnimation that code may
 * call directly. Mistakes in the content are gathered in a reader instead of stopping at the
 * first, and a result carries either data or an error text.
 */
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

// A function-local static is built on first use, so callers don't depend on the initialization
// order of other globals.
std::map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::map<std::string, std::shared_ptr<const SkeletonData>> cache;
  return cache;
}

}  // namespace

SkeletonData::SkeletonData(std::string n) : name(std::move(n)), skins{"default"} {}

bool SkeletonData::HasSkin(std::string_view skin) const { return std::find(skins.begin(), skins.end(), skin) != skins.end(); }

// Returns a pointer into the animations vector, valid only until that vector changes; nullptr when
// the name is absent.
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

// Normalizes its input instead of refusing it: with a duration of 1, an event at 1.4 moves to 1
// and one at -0.2 moves to 0.
SkeletonData& SkeletonData::AddAnimation(std::string animation, float duration, std::vector<SkeletonEvent> events,
                                         std::vector<ClipCurve> curves) {
  SkeletonAnimationData a{std::move(animation), std::max(0.0f, duration), std::move(events), std::move(curves)};
  for (auto& e : a.events) e.time = std::clamp(e.time, 0.0f, a.duration);
  // The sort is stable, so events that share a time keep the order in which they were given,
  // including those just clamped to the same end.
  std::stable_sort(a.events.begin(), a.events.end(), [](auto& x, auto& y) { return x.time < y.time; });
  for (auto& existing : animations)
    if (existing.name == a.name) {
      // Replacing in place keeps the animation's position in the list.
      existing = std::move(a);
      return *this;
    }
  animations.push_back(std::move(a));
  return *this;
}

SkeletonDataResult SkeletonData::Parse(std::string_view jsonText, const std::string& name) {
  JsonText::Result read = JsonText::Parse(jsonText);
  if (!read.ok)
    return {nullptr, Content::DisplayName("skeletons/" + name + ".json") + ": not valid JSON: " + JsonText::Describe(read)};
  return FromJson(read.value, name);
}

SkeletonDataResult SkeletonData::FromJson(const json& j, const std::string& name) {
  // Every mistake names the file and the field; the whole skeleton is refused on any of them.
  ContentReader reader = ContentReader::FromJson(Content::DisplayName("skeletons/" + name + ".json"), j);
  const JsonField root = reader.root();
  if (!root.ExpectObject()) return {nullptr, reader.ErrorText()};
  // The JSON may carry its own name; the requested one is only the fallback.
  auto data = std::make_shared<SkeletonData>(root.Optional<std::string>("name", name));
  for (const JsonField& s : root.OptionalField("skins").Elements()) {
    std::string skin = s.As<std::string>();
    // The type check confines this message to a string that really is empty.
    if (skin.empty() && s.json()->is_string()) s.Error("a skin name must not be empty");
    if (!skin.empty()) data->AddSkin(std::move(skin));
  }
  for (const JsonField& a : root.OptionalField("animations").Elements()) {
    if (!a.ExpectObject()) continue;
    const std::string an = a.Required<std::string>("name");
    if (an.empty()) {
      if (a.Field("name").json() && a.Field("name").json()->is_string()) a.Field("name").Error("must not be empty");
      continue;
    }
    // AddAnimation would silently replace the earlier animation, so a repeated name has to be
    // caught here.
    if (data->FindAnimation(an)) {
      a.Field("name").Error("animation \"" + an + "\" is given twice");
      continue;
    }
    const float duration = a.Optional<float>("duration", 0.0f);
    if (duration < 0) a.Field("duration").Error("must not be negative");
    std::vector<SkeletonEvent> events;
    for (const JsonField& e : a.OptionalField("events").Elements()) {
      if (!e.ExpectObject()) continue;
      SkeletonEvent ev;
      ev.name = e.Required<std::string>("name");
      if (ev.name.empty() && e.Field("name").json() && e.Field("name").json()->is_string())
        e.Field("name").Error("must not be empty");
      ev.time = e.Optional<float>("time", 0.0f);
      // Stricter than AddAnimation, which clamps: in an animation of 0.6, an event at 0.7 is an
      // error. With the duration left out it counts as 0, so only events at 0 pass.
      if (ev.time < 0 || ev.time > duration)
        e.Field("time").Error("lies outside animation \"" + an + "\"");
      ev.intValue = e.Optional<int>("int", 0);
      ev.floatValue = e.Optional<float>("float", 0.0f);
      ev.stringValue = e.Optional<std::string>("string", std::string());
      events.push_back(std::move(ev));
    }
    std::vector<ClipCurve> curves;
    for (const JsonField& c : a.OptionalField("curves").Elements()) {
      try {
        // A curve that can't be read throws; the catch turns that into an error on this curve's
        // field, and reading goes on with the next one.
        curves.push_back(ClipCurve::Read(*c.json(), duration, "animation " + an));
      } catch (const std::runtime_error& e) {
        c.Error(e.what());
      }
    }
    data->AddAnimation(an, duration, std::move(events), std::move(curves));
  }
  // Checked only at the end, so one attempt reports mistakes from the whole skeleton.
  if (!reader.ok()) return {nullptr, reader.ErrorText()};
  return {std::move(data), {}};
}

// Only successes are cached, so a skeleton that failed is read again on the next call.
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
  // The key is the requested name, which can differ from the name inside the JSON.
  cache[name] = result.data;
  return result;
}

// Drops only the cache's own references; skeletons still held elsewhere live on.
void SkeletonData::ClearCache() { Cache().clear(); }

}  // namespace engine
