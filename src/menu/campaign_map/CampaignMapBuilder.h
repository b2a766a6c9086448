#pragma once
// Builds the campaign map into the map tab: the tall map content with its background tiles, one
// button per level of the level list (zigzagging up the map, every 15th a boss), the zone clouds,
// the camera target and borders, and the managers of dragging, tile switching and zone unlocks.
// Tapping a button saves the map's height and asks for its level. Every position and size sits in
// the table at the top of CampaignMapBuilder.cpp (map pixels, 0 at the map's bottom).

#include "menu/campaign_map/CMScroll.h"
#include "menu/campaign_map/CampaignMapManager.h"
#include "menu/campaign_map/CampaignMapScroll.h"

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class MainMenuManager;

namespace CampaignMapBuilder {

struct Parts {
  engine::Handle<CMScroll> scroll;
  engine::Handle<CampaignMapManager> manager;
  engine::Handle<CampaignMapScroll> tiles;
  engine::ObjectHandle cameraTarget;
  engine::ObjectHandle button5;  // the button of level 5, for the menu tutorial
};

// `view` is the map tab's full-screen root under its canvas; `levels` the number of buttons.
Parts Build(engine::Engine& e, engine::Object& view, MainMenuManager& menu, int levels);

// Where the button of a level lies on the map (its centre, map pixels).
engine::Vec2 ButtonCentre(int index);

}  // namespace CampaignMapBuilder
