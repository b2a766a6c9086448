/*
 * Holds the set-up that both cell masks share. ApplyCellMask collects the mask, the piece's
 * picture and the parent's picture, then lets the caller's function turn the parent's order into a
 * range.
 */
#include "puzzle/board/GridMask2.h"

#include "engine/core/Log.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"

void ApplyCellMask(engine::Component& piece, CellMaskRange (*range)(int parentOrder)) {
  auto* mask = piece.GetComponent<engine::SpriteMask>();
  auto* own = piece.GetComponent<engine::SpriteRenderer>();
  engine::Object* parent = piece.gameObject().parent();
  auto* above = parent ? parent->GetComponent<engine::SpriteRenderer>() : nullptr;
  // All three are checked before the mask is touched, so a failed set-up leaves it unchanged.
  if (mask == nullptr || own == nullptr || above == nullptr) {
    engine::Log::Warning("a cell mask needs a sprite mask, a picture and a parent picture ({})", piece.name());
    return;
  }
  const CellMaskRange r = range(above->sortingOrder());
  mask->SetSprite(own->sprite());
  mask->SetCustomRangeActive(true);
  mask->SetFrontSortingOrder(r.front);
  mask->SetBackSortingOrder(r.back);
}

void GridMask2::Start() {
  // A parent at order 7 gives back 7 and front 500.
  ApplyCellMask(*this, [](int parentOrder) { return CellMaskRange{kFrontSortingOrder, parentOrder}; });
}
