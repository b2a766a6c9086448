#pragma once
// The large tile of a package: its icon, a label ("best offer", "popular", "sale"), the coin
// amount, a picture and a count for each further reward in order, and the price on its buy button.

#include "menu/shop/ShopBundle.h"

#include "engine/core/Object.h"

class LargeBundle : public ShopBundle {
 public:
  std::vector<std::string> labels;  // label sprites by ShopItemLabel
  std::vector<std::string> labelTexts;  // label text keys by ShopItemLabel
  engine::Handle<engine::Image> label;
  engine::Handle<engine::Text> labelText, buttonText, coinCountText;
  engine::Handle<engine::Image> coinCount;
  // Parallel slots for the rewards that are not coins, hidden until used.
  std::vector<engine::Handle<engine::Image>> rewardsIconsImage, rewardsCount;
  std::vector<engine::Handle<engine::Text>> rewardsCountText;
  std::vector<std::string> rewardIconsSprite;  // by BundleRewardType
  std::vector<std::string> bundleIcons;        // icon templates by iconId
  engine::ObjectHandle bundleIconParent;

  void SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& panel_Shop) override;
  void TryPurchase() { Buy(); }
};
