#pragma once
// The templates of the board's blocking pieces: cones of three sizes in every colour (one stage
// per size), the gate with its barrier, the garden bed, the wrecked car with its
// smoke, the tarps a car can lie under (PuzzleTemplates::TarpOf; a tarp of index i breaks beside
// runs of CarColor i, index 0 beside any run), and the sleep mark every car carries. Registered before the plain pieces, so the keys already have their full behaviour.
//
// Scores: a cone loses 25 at every stage and 25 more at its last, so cones of size 1, 2 and 3
// give 25, 50 and 75; a tarp 25; a wrecked car 50 a stage and 500 at the
// end. The gate post stays on the board after its gate opens; the garden never breaks.
//
// Also the reaction bubble the level screen makes where a reaction is asked for: a face sprite
// and an animator (content/animators/ReactionBubble.json) with one state per face.

#include "engine/scene/Assets.h"
#include "engine/core/Object.h"

#include <string>

class CarController;

namespace ObstacleTemplates {

inline const std::string kReactionBubble = "ReactionBubble";
inline constexpr int kConeStageScore = 25;
inline constexpr int kTarpScore = 25;
inline constexpr int kWreckStageScore = 50;
inline constexpr int kWreckScore = 500;

// Registers the templates above (keys already registered are left as they are).
void Register(engine::Assets& assets);

// Gives the (hidden) sleep mark of a car template its behaviour.
void AddCarMarks(engine::Object& carObject, CarController& car);

}  // namespace ObstacleTemplates
