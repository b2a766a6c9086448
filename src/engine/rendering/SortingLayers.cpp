/*
 * Keeps a process-wide list of layer names in which position means depth, and compares (layer,
 * order) pairs by searching it. Nothing is cached, so a change to the list affects the next
 * comparison.
 */
#include "engine/rendering/SortingLayers.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<std::string>& Registry() {
  static std::vector<std::string> names{"Default"};
  return names;
}
}  // namespace

const std::vector<std::string>& SortingLayers::names() { return Registry(); }

void SortingLayers::Set(std::vector<std::string> namesBackToFront) {
  auto& r = Registry();
  r.clear();
  // The name is moved only after the search has read it. An empty input leaves no registered
  // layer, not even "Default".
  for (auto& n : namesBackToFront)
    if (std::find(r.begin(), r.end(), n) == r.end()) r.push_back(std::move(n));
}

bool SortingLayers::Add(const std::string& name) {
  if (IsRegistered(name)) return false;
  Registry().push_back(name);
  return true;
}

bool SortingLayers::IsRegistered(const std::string& name) { return IndexOf(name) >= 0; }

int SortingLayers::IndexOf(const std::string& name) {
  auto& r = Registry();
  auto it = std::find(r.begin(), r.end(), name);
  return it == r.end() ? -1 : static_cast<int>(it - r.begin());
}

void SortingLayers::Reset() { Set({"Default"}); }

int SortingLayers::Compare(const std::string& layerA, int orderA, const std::string& layerB, int orderB) {
  if (layerA != layerB) {
    int ia = IndexOf(layerA), ib = IndexOf(layerB);
    // The indices differ because the names do and the list holds no duplicates, so a tie is
    // impossible here.
    if (ia >= 0 && ib >= 0) return ia < ib ? -1 : 1;
    if (ia >= 0) return -1;  // registered layers draw behind unregistered ones
    if (ib >= 0) return 1;
    return layerA < layerB ? -1 : 1;
  }
  return orderA < orderB ? -1 : (orderA > orderB ? 1 : 0);
}

}  // namespace engine
