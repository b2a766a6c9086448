#pragma once
// The sorting layers a board piece keeps for the tutorial highlight; data only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class ChangeLayerToTutorial : public engine::Component {
 public:
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;
};
