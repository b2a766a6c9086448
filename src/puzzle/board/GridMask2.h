#pragma once
// Clips what is drawn above a board piece to the piece's outline: when it starts, the sprite mask
// on its object takes its own sprite and masks the sorting range from the parent's picture
// (back, the parent's order) up to order 500 (front).

#include "engine/core/Component.h"

// What both cell masks do when they start: the sprite mask on the piece's object takes the
// object's own sprite and masks the sorting range [back, front] that `range` gives for the
// parent picture's sorting order. A missing mask, picture or parent picture is logged.
struct CellMaskRange {
  int front = 0;
  int back = 0;
};
void ApplyCellMask(engine::Component& piece, CellMaskRange (*range)(int parentOrder));

class GridMask2 : public engine::Component {
 public:
  static constexpr int kFrontSortingOrder = 500;

 protected:
  void Start() override;
};
