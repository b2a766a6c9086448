#pragma once
// One match pass after a sweep that moved nothing: colour runs are scored and removed, then the
// effects wait follows, with the sweep after it when runs were removed and the wait state when
// none were.
//
// A car extends a colour stretch when it has a colour (not None) and its cell holds no obstacle
// (a sleeping car or a car under a tarp is covered by one); a locked car matches.

#include "puzzle/states/BaseState.h"

#include "engine/core/Handle.h"

#include <vector>

class CarController;

class ProcessState : public BaseState {
 public:
  void StateEnter(LevelStateManager& manager) override;
  void StateUpdate(LevelStateManager& manager) override;
  void StateExit(LevelStateManager& manager) override;

  using Run = std::vector<engine::Handle<CarController>>;

  // Scans the columns, then the rows marked for matching, appends runs of three or more to the
  // manager's verticalList and horizontalList, writes each car's stretch lengths and clears both
  // matching masks. A pass allocates nothing once the lists have held as many runs before (and its
  // reading buffer as large a board).
  static void ColorMatchCheck(LevelStateManager& manager);
  // Scores a run: g × n × (10 n + 20), g the number of runs scored this turn with this one.
  static void ShowMatchScore(LevelStateManager& manager, const Run& run);

  // Sounds and bonus of a run: three plays the match group and cheers one time in five; four
  // cheers and makes the next car a rainbow car when the player has it; five or more cheers and
  // grants five moves.
  static void PlayMatchSound(LevelStateManager& manager, const Run& run);

  // Scores, sounds and objective steps of every run (rows first, then columns), then the removal
  // of every car of every run, in the same order; a car in two runs is handled twice.
  void DestroyCarsInARow(LevelStateManager& manager);
  // Ice levels: melts the snow under each car of the run.
  static void SnowCheck(LevelStateManager& manager, const Run& run);
  // Grass levels: a run touching grass spreads it to each of its cells with no flat piece.
  static void GrassCheck(LevelStateManager& manager, const Run& run);

  // At least one run was removed in this pass.
  bool carsMatched = false;
};
