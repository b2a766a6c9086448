#pragma once
// The part of an obstacle that notices colour runs beside it. At every OnHealthCheck (raised by
// the match pass after the run counts are written and before the matched cars go) it looks at the
// four neighbours of its cell, right, left, top and bottom, and fires OnDestruction once when one
// of them holds a car of its colour (any colour for None) that stands in a run of three or more
// found in this pass. The obstacle's parts (stages, gate, car mark, smoke) hang on OnDestruction.
//
// A run count is only believed while the car is still in one of the pass's runs: a car that
// survived an earlier run (an unlocked car) keeps its old count until its line is scanned again,
// and must not break its neighbours a second time.
//
// While enabled, a coloured component counts as one piece of its colour on the board, so cars of
// that colour keep coming.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"

class CarController;
class LevelStateManager;

class NearbyDestruction : public engine::Component {
 public:
  using Destruction = engine::Signal<>;

  Ulvren::CarColor targetColor = Ulvren::CarColor::None;  // None: any colour
  engine::Vec2Int currenPossitionInArray;                 // written by the obstacle when placed
  Destruction OnDestruction;

  // Handler of OnHealthCheck.
  void ProximityCheck();
  // Whether `car` next to a component of `colour` breaks it in this pass.
  static bool Qualifies(const LevelStateManager& level, const CarController& car, Ulvren::CarColor colour);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool counted_ = false;  // its colour is in the board's colour counter
};
