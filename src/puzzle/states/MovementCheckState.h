#pragma once
// The movement sweep: one direction a frame in the cycle Down, Left, Top, Right; every car that can
// move in the direction examined is started at once and the transition state waits for them; a
// whole cycle that moves nothing hands the turn to matching.
//
// A line is read from its exit edge backwards: cars facing the direction form blocks that close
// up; obstacles, cars facing elsewhere, locked, sleeping or covered cars and cars that cannot move
// stop the cars behind them; a functional cell stops the first car that reaches it; a hole moves
// the point where cars leave the board.

#include "puzzle/states/BaseState.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Math.h"

struct BoardState;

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

  // Hands MovementDetails to every car facing `direction` on the lines marked movable for it
  // (columns for Down and Top, rows for Left and Right). Does nothing for a track bend.
  static void ScanDirection(BoardState& board, Direction direction);
  void CheckDown(LevelStateManager& manager);
  void CheckLeft(LevelStateManager& manager);
  void CheckTop(LevelStateManager& manager);
  void CheckRight(LevelStateManager& manager);
  void GoToClockwiseState(Direction direction) { currentDirection = direction; }

  // The direction examined on the next frame.
  Direction currentDirection = Direction::Down;
  // Some direction started a move since the flag was last cleared.
  bool wentToTransition = false;
};
