#pragma once
// One level button of the campaign map. Its look follows the boss to beat and the open level
// (CheckCampaignButtons): hidden above the boss; the open level's button pulses; won levels show
// their stars (skulls on a boss button); later levels are closed. It answers the map's questions
// about where it is (its rectangle, raised back on the bus), shows the key of the boss to beat
// and hands that key over when it flies to the zone chest. Pressed, it asks for its level.
//
// The builder sets the fields. The button's own object stays on; the map's tiles switch a child
// of it on and off, and hiding the button above the boss hides its `body` below that child, so
// the two never undo each other.

#include "level_screen/animation/UiAnimation.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class CampaignMapButton : public engine::Component {
 public:
  enum class KeyPlace { None = 0, Up = 1, Down = 2, Left = 3, Right = 4, UpRight = 5, UpLeft = 6, DownRight = 7, DownLeft = 8 };
  static constexpr const char* keyAnimatedKey = "CURRENT-KEY-ANIMATED";

  int index = 0;
  bool bossLevel = false;
  engine::ObjectHandle body;  // everything the button shows
  engine::Handle<engine::Button> btn;
  engine::Handle<engine::Image> btnIcon;
  engine::Handle<engine::Text> indexNumber;
  // The open level's pulse, on the button's picture: switched on while the button is the open level's.
  engine::Handle<UiAnimation> animationComponent;
  std::vector<engine::Handle<engine::Image>> starImage;
  std::string Star = "StarFull", EmptyStar = "StarEmpty", Skull = "SkullFull", EmptySkull = "SkullEmpty";
  std::string openLevelBtn = "MapLevelOpen", closedLevelBtn = "MapLevelClosed", BossLevelBtn = "MapBossOpen",
              closedBossLevelBtn = "MapBossClosed";
  engine::ObjectHandle keyPlaceTransform;
  // Makes a key picture under a parent (its animator has the trigger "Glow").
  std::function<engine::Object*(engine::Object& parent)> keyTemplate;
  KeyPlace keyPlace = KeyPlace::Up;
  engine::ObjectHandle keyObjectAfterCreated;

  // The local offset of a key place.
  static engine::Vec2 KeyOffset(KeyPlace place);

  // ---- bus handlers
  void CheckStatus();
  void ReturnButtonRectAtIndex(int i);
  void GetButtonRectAtIndexForUnlockCheck(int i);
  void GetButtonRectAtIndexForSetCloud(int i);
  void ShowKey(int i);
  void CollectKey(int i);

  // The press: asks for the level (its popup, or the menu tutorial's step for it).
  void SetMissionData();

  bool pulsing() const { return pulsing_; }
  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Pulse(bool on);
  bool pulsing_ = false;
};
