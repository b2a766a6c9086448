#pragma once
// The small tile of a coin bundle: its icon, its coin amount, the price on its buy button and,
// when the bundle carries an extra reward, a flag with the reward's picture and count. A tile with
// an extra reward tells the main menu (OnSetUpSpecialShopItemUi) each time it is set up.

#include "menu/shop/ShopBundle.h"

#include "engine/core/Object.h"

class SmallBundle : public ShopBundle {
 public:
  engine::Handle<engine::Image> coinCount, additionalRewardImage, additionalRewardCounter;
  engine::Handle<engine::Text> coinCountText, additionalRewardCounterText, buttonText;
  engine::ObjectHandle label;  // shown with an extra reward
  std::vector<std::string> rewardIconsSprite;  // by BundleRewardType
  std::vector<std::string> bundleIcons;        // icon templates by iconId
  engine::ObjectHandle bundleIconParent;

  void SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& panel_Shop) override;
  // The buy button.
  void TryPurchase() { Buy(); }
};
