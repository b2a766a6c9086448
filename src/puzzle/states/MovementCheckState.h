#pragma once
// The movement sweep: one direction a frame in the cycle Down, Left, Top, Right; every car that can
// move in the direction examined is started at once and the transition state waits for them; a
// whole cycle that moves nothing hands the turn to matching. The sweep step itself comes with the
// car movement; its direction and the movement records are here for the cars, start points and
// cells that set them.

#include "puzzle/states/BaseState.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/Math.h"

class MovementCheckState : public BaseState {
 public:
  using Direction = BoardDirection;

  // Why a car stops.
  enum class MovenmentType : int { none = 0, moveToEnd = 1, moveTowardsFunctionalGrid = 2, moveTowardsObstacle = 3 };

  // What the sweep tells a car facing the direction examined.
  struct MovementDetails {
    engine::Vec2Int lastEndPoint;    // where a car leaving the board goes out
    engine::Vec2Int deltaMovement;   // how far it may travel; (0, 0): it cannot move
    MovenmentType movenmentType = MovenmentType::none;
    bool operator==(const MovementDetails&) const = default;
  };

  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  // The direction examined on the next frame.
  Direction currentDirection = Direction::Down;
  // Some direction started a move since the flag was last cleared.
  bool wentToTransition = false;
};
