#pragma once
// What breaks an obstacle: at every health check of the turn (OnHealthCheck, raised after the
// colour runs are counted and before matched cars go) it looks at the four cells around its own,
// right, left, top, bottom, and fires once at the first that holds a car of its target colour
// (None: any colour) standing in a run of three or more, across or down. It fires at most once per
// health check. The obstacle's parts connect their handlers to OnDestruction, raised in the order
// they were connected; a part that must react only once disconnects itself.
//
// While enabled, a target colour other than None counts as one piece of that colour on the board.

#include "foundation/data/SharedEnums.h"

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Signal.h"

class NearbyDestruction : public engine::Component {
 public:
  Ulvren::CarColor targetColor = Ulvren::CarColor::None;
  // The cell watched around; written by the owning obstacle when it takes its cell.
  engine::Vec2Int currenPossitionInArray;
  engine::Signal<> OnDestruction;

  // Handler of OnHealthCheck.
  void ProximityCheck();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool counted_ = false;
};
