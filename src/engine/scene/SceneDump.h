#pragma once
// A text picture of the live scene for tests and debugging: every object in hierarchy order
// (roots in creation order, children in sibling order) with its active flags, and under it each
// component with what it shows (Component::Describe). Two spaces of indent per level:
//
//   scene "Level"
//   Board (active)
//     SpriteRenderer: sprite=board color=#FFFFFFFF layer=Default order=0
//     Car (inactive)
//       SpriteRenderer [disabled]: sprite=car_red color=#FF0000FF layer=Cars order=3 hidden
//
// An object that is active itself under an inactive parent reads "(active, hidden by parent)".

#include "engine/core/Math.h"

#include <string>

namespace engine {

class Engine;
class Component;

std::string DumpScene(const Engine& engine);

// "#RRGGBBAA" of a colour, each channel rounded from 0..1 to 0..255.
std::string FormatColor(Color color);
// A component's class name without the engine's namespace and anonymous namespaces
// ("SpriteRenderer", "game::Car").
std::string ComponentTypeName(const Component& component);

}  // namespace engine
