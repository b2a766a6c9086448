#pragma once
// Emptying the flat-object slot of the cell a flat object lies on, when the object goes. A slot
// that already names another object (or a slot off the board) is left alone.

#include "puzzle/board/GridFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/states/LevelStateManager.h"

namespace FlatObjectSlot {

inline void Clear(const BaseFlatObject& flatObject) {
  LevelStateManager* level = LevelStateManager::Instance();
  GridData* cell = level ? GridFunctions::GetCell(level->board, flatObject.positionInArray) : nullptr;
  if (cell == nullptr) return;
  const engine::Handle<BaseFlatObject>& slot = cell->flatObject;
  if (slot.empty() || slot.Get() == &flatObject || !slot.IsValid()) cell->flatObject.Reset();
}

}  // namespace FlatObjectSlot
