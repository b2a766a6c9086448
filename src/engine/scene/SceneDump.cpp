/*
 * Builds a text picture of an engine's scene by walking down from each root object and appending
 * to one string. Each object writes its own line, then its components, then its children one level
 * deeper, so the text reads in tree order. Colour and type name formatting stand apart and need no
 * scene.
 */
#include "engine/scene/SceneDump.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {

void DumpObject(const Object& o, int depth, std::string& out) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  // The object's own flag is tested first: one switched off itself reads "inactive" whatever its
  // parents are.
  const char* state = !o.activeSelf() ? "inactive" : (o.activeInHierarchy() ? "active" : "active, hidden by parent");
  out += fmt::format("{}{} ({})", indent, o.name(), state);
  if (o.tag() != "Untagged") out += fmt::format(" tag={}", o.tag());
  if (o.layer() != 0) out += fmt::format(" layer={}", o.layer());
  out += '\n';
  for (auto& c : o.components()) {
    if (c->isDestroyed()) continue;
    out += fmt::format("{}  {}", indent, ComponentTypeName(*c));
    if (!c->enabled()) out += " [disabled]";
    std::string d;
    // Describe writes into a string that starts empty, so a component with nothing to say ends its
    // line after the name.
    Engine::Guard("describing a component of '" + o.name() + "'", [&] { d = c->Describe(); });
    if (!d.empty()) out += ": " + d;
    out += '\n';
  }
  for (const Object* child : o.children())
    if (!child->isDestroyed()) DumpObject(*child, depth + 1, out);
}

}  // namespace

std::string DumpScene(const Engine& engine) {
  std::string out = fmt::format("scene \"{}\"\n", engine.activeSceneName());
  for (const Object* root : engine.rootObjects()) DumpObject(*root, 0, out);
  return out;
}

std::string FormatColor(Color c) {
  // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5, then 128, printed as 80.
  auto ch = [](float v) { return static_cast<int>(Clamp01(v) * 255.0f + 0.5f); };
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

std::string ComponentTypeName(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  // The demangler returns memory from malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  for (std::string_view noise : {std::string_view("(anonymous namespace)::")})
    for (size_t at = name.find(noise); at != std::string::npos; at = name.find(noise)) name.erase(at, noise.size());
  // Only a leading namespace is cut, after the anonymous ones are gone: "game::Car" stays whole.
  constexpr std::string_view prefix = "engine::";
  if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
  return name;
}

}  // namespace engine
