#pragma once
// The campaign map's zones: each holds 15 levels and is closed by a boss level, named by the
// boss's level index (14, 29, ... 14 + 15k). The boss to beat is saved as "CURRENT-BOSS-INDEX".
// The zone after the boss lies under a big cloud; the unfinished end of the map (after the last
// unlockable boss, 494) under the coming-soon cloud.
//
// The zone unlock, in order: back in the menu after the boss was won, the zone check finds it
// beaten; the key shows on the boss button and flies to the zone chest, the boss to beat moves on
// by 15 and the clouds move; the player claims the chest (its coins, a sound, the new zone's
// buttons, the clearing cloud's clip); the clip's event pans the view up to the next boss for
// 6 s while dragging is blocked, and 2.5 s into the pan the new key glows there.
//
// A beaten zone's chest is kept until it is claimed: the zone is saved as pending
// ("ZONE-CHEST-PENDING") when its key flies, so a menu left during the flight or on the chest
// panel shows the flight and the chest again on the next visit, and the claim pays only while
// the zone is pending. A boss won when the menu was not reached afterwards (the game closed on
// the win screen) is found by its stars at the next check.
//
// One per menu scene; the builder sets the fields.

#include "menu/campaign_map/CMScroll.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/AnimationCurve.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>
#include <string_view>

// Marks the objects of the zone clouds in the scene.
class ZoneCloudPack : public engine::Component {};

class CampaignMapManager : public engine::Component {
 public:
  static constexpr int firstBossIndex = 14, zoneLength = 15;
  static constexpr int lastBossLevelIndex = 494;
  static constexpr int zoneCameraBlockerId = 127;
  static constexpr float panSeconds = 6.0f, newKeyAfterSeconds = 2.5f;
  static constexpr const char* bossIndexKey = "CURRENT-BOSS-INDEX";
  static constexpr const char* keyAnimatedKey = "CURRENT-KEY-ANIMATED";
  static constexpr const char* pendingChestKey = "ZONE-CHEST-PENDING";
  static constexpr const char* zoneDoneBefore = "ترافیک منطقه ";
  static constexpr const char* zoneDoneAfter = " کنترل شد";

  // ---- set by the builder
  engine::ObjectHandle cMVCamTransform;  // what the zone pan moves: the map's camera target
  engine::Handle<CMScroll> scroll;
  engine::ObjectHandle massiveCloud, comingSoonCloud, cloudAnimation;
  float massiveCloudOffset = 0;  // map units from a boss button up to the cloud placed on it
  engine::AnimationCurve curveScroll = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  // The clearing cloud's animator: its "Start" clip fades the cloud and starts the pan.
  engine::Handle<engine::Animator> cloudAnimator;
  engine::Handle<engine::Text> zoneNameText, massiveCloudText, animatedCloudText, getKeyToUnlockPaneCoinCount,
      chestUnlockPanelCoinCount;

  // The zone's name of a boss index, or nothing for an index that is not a zone's boss.
  static std::optional<std::string_view> ZoneName(int bossIndex);
  // A boss index moved up to the zone boss at or after it.
  static int NormalisedBoss(int index);
  // The saved boss to beat, normalised.
  static int SavedBossIndex();

  // ---- bus handlers
  void CheckZoneUnlock(int index);
  void GetButtonUnlocked(const bus::InterfaceRect& rect);
  void GetNextUnlockableButton(const bus::InterfaceRect& rect);
  void StartCameraScroll();
  // The chest panel's claim button.
  void ButtonClaim();

  bool panning() const { return panning_; }
  std::string Describe() const override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Unlock(int index, bool advance);
  void PlaceOnButton(const engine::ObjectHandle& cloud, const bus::InterfaceRect& rect);
  static void SetText(const engine::Handle<engine::Text>& label, std::string_view text);
  static void SetActive(const engine::ObjectHandle& object, bool active);
  bool panning_ = false;
};
