#pragma once
// Clips what is drawn above a board piece to the piece's outline: when it starts, the sprite mask
// on its object takes its own sprite and masks the sorting range from the parent's picture
// (back, the parent's order) up to order 500 (front).

#include "engine/Component.h"

class GridMask2 : public engine::Component {
 public:
  static constexpr int kFrontSortingOrder = 500;

 protected:
  void Start() override;
};
