#pragma once
// The templates of the cells and objective pieces: arrow, lock and sleeper cells, grass, snow,
// the helipad with its helicopter, the accident scene, its crashed cars and the construction
// worker. PuzzleTemplates::Register calls this before it fills the remaining keys, so these win.
// Keys already registered are left as they are.

#include "engine/scene/Assets.h"

namespace CellTemplates {

// Sound names the functional cells play when they act.
inline const char* const kArrowSound = "TAP";
inline const char* const kLockSound = "CLICK-1";
inline const char* const kSleeperSound = "CLICK-2";
// Physics layers: the landed helipad's and the accident scene's.
inline const char* const kObstacleLayer = "Obstacle";
inline const char* const kAccidentLayer = "Accident";

void Register(engine::Assets& assets);

}  // namespace CellTemplates
