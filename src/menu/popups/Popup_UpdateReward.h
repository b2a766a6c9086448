#pragma once
// The gift of a new build, paid once per build version: the claim button flies the reward picture
// to the menu's coin counter, pays every reward of the configuration's update-reward list, marks
// the build ("LastVersion{0}" with the build's version code) and closes the popup half a second
// later. A popup closed before the claim leaves the build unmarked, so it is offered again.

#include "foundation/data/ConfigRecords.h"
#include "foundation/navigation/Popup.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/time/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class Popup_UpdateReward : public Popup {
 public:
  static constexpr const char* itemType = "UpdateReward";
  static constexpr float closeDelay = 0.5f;

  int coinRewardAmount = 10;
  engine::ObjectHandle targetCoin;
  engine::Handle<engine::Image> rewardImage;
  std::string rewardSprite;
  engine::Handle<engine::Text> rewardAmoundText;
  engine::AnimationCurve coinAnimation = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  AnalyticsEventManager::ResourceType resourceType = AnalyticsEventManager::ResourceType::coin;

  // The save key of a build's reward, "LastVersion{0}".
  static const char* KeyFormat() { return "LastVersion{0}"; }
  static std::string KeyOf(int versionCode);
  // "x " and what the list pays: its coins in shown units, else the first reward's amount.
  static std::string RewardLabel(const std::vector<Ulvren::BundleReward>& rewards, int coinModifier);
  // Grants one reward of the list and reports it once it has landed; false when its owner
  // refused it (inside the gift's change set, that undoes the whole gift).
  static bool PayReward(const Ulvren::BundleReward& reward);

  void Setup(const engine::ObjectHandle& coinDestination);
  // The claim button: runs once.
  void CoinAnimation();
  void Close() override;

  bool claimed() const { return claimed_; }
  bool paid() const { return paid_; }

 protected:
  void Start() override;

 private:
  void Pay();
  bool claimed_ = false;
  bool paid_ = false;
  bool closed_ = false;
};
