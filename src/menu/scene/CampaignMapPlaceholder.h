#pragma once
// What the campaign-map tab shows until the map itself is built: one button for the level the
// player is at, which asks for that level like a map button does (the map scrolls to it and its
// popup opens). Its label follows the open level.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

class CampaignMapPlaceholder : public engine::Component {
 public:
  engine::Handle<engine::Text> levelLabel;

  // The level button.
  void OnLevelButton();
  // Redraws the label (the bus's CheckCampaignButtons).
  void Refresh();
  // The level the button asks for, or -1 when there is none.
  static int CurrentLevel();

 protected:
  void Awake() override;
  void Start() override { Refresh(); }
  void OnDestroy() override;
};
