#pragma once
// Where a turn begins and the player's tap is taken. Its entry runs the turn-start checks and its
// update watches the touch screen while no panel pauses the level; an accepted tap hands the
// start point the job of bringing in the next car, and placing that car leaves this state.
//
// The turn start, in order: the once-a-turn board checks, the background for the objectives
// done, the car queue, the praise for chained matches, the finish test, the garage reward and
// the next-car preview, and the per-turn counters. Any step may leave the state; later steps
// check that it is still current.
//
// Touches: one pointer (the first finger down, or the mouse as finger -1). A press on a start
// point's cell tints it; sliding off it cancels the press for good; a release on the same start
// point, with no car or obstacle on its cell, is the tap. A screen point becomes a board cell
// through the level's camera and the size of the reference cell.
//
// Exit: the press is reset, the first exit of a non-tutorial level reports the first move
// (onFirstMoveDone), and a garage reward set aside by a special-car button comes back.

#include "puzzle/states/BaseState.h"

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class StartPoint;

class WaitForInputState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  // Nothing while a panel pauses the level; otherwise the state's own touch handling (GetInput).
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  // Steps of the turn start: the garage reward and next-car preview, and the finish test.
  virtual void UIShowNewCar(LevelStateManager& manager);
  virtual void UIShowFinishPanel(LevelStateManager& manager);
  // The touch handling of one frame.
  virtual void GetInput(LevelStateManager& manager);

  // White again for the pressed cell's tile and start point; forgets the press. Nothing without
  // a press or when the pressed cell has no tile.
  void ResetStartPoint();
  // The start point of a board cell; false (and none) off the board or without one.
  bool TryGetStartPoint(engine::Vec2Int gridLocation, engine::Handle<StartPoint>& startPoint) const;

  // One cell of the board in world units: twice the half-extents of the reference cell's picture.
  static engine::Vec2 CellSize(const LevelStateManager& manager);
  // The board cell under a screen point (pixels), through the level's camera; false without one.
  static bool ScreenToCell(const LevelStateManager& manager, engine::Vec2 screen, engine::Vec2Int& cell);

  // A car's trail is on its way and the car is not placed yet; start points refuse meanwhile.
  // Only the object in LevelStateManager::waitForInputState carries it, in tutorial levels too.
  bool gotTheInput = false;
  // The start point under the current press, and its cell; none and (0, 0) without a press.
  engine::Handle<StartPoint> lastStartPoint;
  engine::Vec2Int lastTouchPossition;

 protected:
  // What one pointer did this frame.
  struct Pointer {
    bool pressed = false;   // went down this frame
    bool held = false;      // is down (also on the frame it went down)
    bool released = false;  // went up this frame
    bool canceled = false;  // the system took it away
    engine::Vec2Int cell;
    bool located = false;  // `cell` could be worked out (a camera and a reference cell exist)
  };
  // The pointer followed: the finger that went down first while none was followed.
  Pointer ReadPointer(const LevelStateManager& manager);
  // ReadPointer for the board: false, with any press dropped, when the pointer was taken away or
  // its cell cannot be worked out (a release there still ends the press).
  bool ReadBoardPointer(LevelStateManager& manager, Pointer& pointer);
  // Press: remembers a start point on a cell with a tile; `tint` tints the tile and start point.
  void Press(LevelStateManager& manager, engine::Vec2Int cell, bool tint);
  // Hold: a press that left its cell is cancelled.
  void Hold(engine::Vec2Int cell);
  // Release: the pressed start point when it is under the release and its cell has no car and
  // no obstacle; none otherwise.
  engine::Handle<StartPoint> ReleasedOn(LevelStateManager& manager, engine::Vec2Int cell);

 private:
  int followedFinger_ = 0;
  bool following_ = false;
};
