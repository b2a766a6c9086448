#pragma once
// Put on a screen that must stop the level's touches while it shows: its object's instance id is
// in the level's pause list while it is enabled. Outside a level it does nothing.

#include "engine/core/Component.h"

class AddPanelToPauseList : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};
