#pragma once
// Clips what is drawn under a board piece to the piece's outline: when it starts, the sprite mask
// on its object takes its own sprite and masks the sorting range from 0 (back) up to just below
// the parent's picture (front, the parent's order − 1).

#include "engine/core/Component.h"

class gridSpriteScript : public engine::Component {
 protected:
  void Start() override;
};
