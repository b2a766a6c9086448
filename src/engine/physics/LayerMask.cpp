/*
 * Maps layer names to numbers and packs them into bit masks. All lookups share one process-wide
 * table, built on first use, so a rename is seen by every later lookup, while masks already
 * computed keep their bits.
 */
#include "engine/physics/LayerMask.h"

#include "engine/core/Log.h"

#include <array>

namespace engine {

namespace {
using Names = std::array<std::string, LayerMask::kLayerCount>;

// Slots not set here, such as 3, stay empty, which marks a layer without a name.
Names BuiltIn() {
  Names n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

Names& Registry() {
  static Names names = BuiltIn();
  return names;
}
}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  int mask = 0;
  for (std::string_view name : layerNames) {
    int layer = NameToLayer(name);
    // The unsigned shift keeps layer 31 from overflowing a signed int. "Default" with "Water"
    // gives 1 | 16 = 17.
    if (layer >= 0) mask |= static_cast<int>(1u << layer);
  }
  return mask;
}

int LayerMask::NameToLayer(std::string_view name) {
  // Without this check an empty name would match the first unnamed slot.
  if (name.empty()) return -1;
  auto& r = Registry();
  for (int i = 0; i < kLayerCount; ++i)
    if (r[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Registry()[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Warning("Layer {} is out of range 0..31", layer);
    return false;
  }
  // An empty name finds no layer here, so any number of layers can be left unnamed, and giving a
  // layer its present name again succeeds.
  int existing = NameToLayer(name);
  if (existing >= 0 && existing != layer) {
    Log::Warning("Layer name '{}' is already layer {}", name, existing);
    return false;
  }
  Registry()[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

void LayerMask::ResetNames() { Registry() = BuiltIn(); }

}  // namespace engine
