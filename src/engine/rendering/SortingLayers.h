#pragma once
// The named sorting layers, back to front. Renderers hold layer names as text, so a name can be
// composed while the game runs ("Tutorial" followed by a renderer's layer name lights a board
// object up for a tutorial step). A name that is not registered is still a valid layer: it draws
// after (in front of) every registered one; unregistered names order among themselves by name.

#include <string>
#include <vector>

namespace engine {

class SortingLayers {
 public:
  // The registered names, back to front ("Default" unless replaced).
  static const std::vector<std::string>& names();
  // Replaces the registry; duplicates after the first are dropped.
  static void Set(std::vector<std::string> namesBackToFront);
  // Adds a name in front of the registered ones; false when it is already there.
  static bool Add(const std::string& name);
  static bool IsRegistered(const std::string& name);
  // Place of a registered name (0 = furthest back), or -1.
  static int IndexOf(const std::string& name);
  // Back to the single "Default" layer.
  static void Reset();

  // Draw order of two (layer, order) pairs: negative when a draws behind b, 0 when level, positive
  // when a draws in front.
  static int Compare(const std::string& layerA, int orderA, const std::string& layerB, int orderB);
};

}  // namespace engine
