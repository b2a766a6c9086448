#pragma once
// The in-level offer of a special car: while it is shown the level takes no touches on the board
// (its id stays in the level's pause list).

#include "engine/core/Component.h"

class BuySpecialCarPanel : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};
