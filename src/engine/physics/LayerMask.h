#pragma once
// Physics layers: 32 numbered layers, some named ("Default" 0, "TransparentFX" 1,
// "Ignore Raycast" 2, "Water" 4, "UI" 5 to begin with; the game names its own, "Cars",
// "Obstacle", ...). An object sits on one layer (Object::layer); a mask has bit n set for layer n.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(int bits) : value(bits) {}
  bool Contains(int layer) const { return layer >= 0 && layer < kLayerCount && ((value >> layer) & 1) != 0; }

  // The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  template <class... Names>
  static int GetMask(const Names&... names) {
    return GetMask({std::string_view(names)...});
  }
  // The layer's number, or -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // The layer's name, or "" when it has none.
  static std::string LayerToName(int layer);
  // Names a layer (an empty name removes it); false for a number out of 0..31 or a name already
  // taken by another layer.
  static bool SetLayerName(int layer, std::string name);
  // Back to the built-in names.
  static void ResetNames();
};

}  // namespace engine
