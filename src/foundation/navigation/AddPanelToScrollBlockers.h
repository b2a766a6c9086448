#pragma once
// Put on a screen that must stop the campaign map from panning while it shows: its object's
// instance id is among the map's scroll blockers while it is enabled.

#include "engine/core/Component.h"

class AddPanelToScrollBlockers : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};
