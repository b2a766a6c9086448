/*
 * Uses ApplyCellMask; a parent at order 7 gives front 6.
 */
#include "puzzle/board/gridSpriteScript.h"

#include "puzzle/board/GridMask2.h"

void gridSpriteScript::Start() {
  ApplyCellMask(*this, [](int parentOrder) { return CellMaskRange{parentOrder - 1, 0}; });
}
