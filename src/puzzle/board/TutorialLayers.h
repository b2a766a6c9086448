#pragma once
// The tutorial highlight of a board object: its renderer moves to the sorting layer named
// "Tutorial" followed by the layer it is on, drawn above the tutorial's dark panel, and back again.

#include "engine/rendering/Renderer.h"
#include "engine/ui/LiftedWorld.h"

#include <string>

namespace TutorialLayers {

// Remembers the renderer's layer in `defaultLayer`, forms `tutorialLayer` and moves it there.
inline void ToTutorial(engine::Renderer* renderer, std::string& defaultLayer, std::string& tutorialLayer) {
  if (renderer == nullptr) return;
  defaultLayer = renderer->sortingLayerName();
  tutorialLayer = engine::LiftedWorldAbove::LayerOf(defaultLayer);
  renderer->SetSortingLayerName(tutorialLayer);
}

// Back to the remembered layer; nothing when none was remembered.
inline void ToNormal(engine::Renderer* renderer, const std::string& defaultLayer) {
  if (renderer == nullptr || defaultLayer.empty()) return;
  renderer->SetSortingLayerName(defaultLayer);
}

}  // namespace TutorialLayers
