#pragma once
// Marks an interface widget (a tutorial's dark panel) above which the world's lifted renderers
// are drawn, just after it and before the widgets that follow it: those on a sorting layer whose
// name begins with "Tutorial". While no marked widget is drawn, they are drawn with the rest of
// the world, in their layers' order.

#include "engine/core/Component.h"

#include <string>
#include <string_view>

namespace engine {

class LiftedWorldAbove : public Component {
 public:
  static constexpr std::string_view layerPrefix = "Tutorial";
  static bool IsLifted(std::string_view sortingLayer) { return sortingLayer.starts_with(layerPrefix); }
  // The lifted layer of a sorting layer.
  static std::string LayerOf(std::string_view sortingLayer) { return std::string(layerPrefix) + std::string(sortingLayer); }
};

}  // namespace engine
