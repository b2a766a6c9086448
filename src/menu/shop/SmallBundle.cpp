/*
 * Fills a small tile from its bundle, first the icon, price and coins, then the flag if there is
 * an extra reward.
 */
#include "menu/shop/SmallBundle.h"

#include "foundation/events/EventBroker.h"

void SmallBundle::SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& shop) {
  // What follows reads the tile's own `bundle`, not the argument, so this call must come first.
  if (KeepAndHideIfBought(bundleData, shop)) return;
  CreateIcon(bundleIcons, bundle.iconId, bundleIconParent.Get());
  if (engine::Text* price = buttonText.Get()) price->SetText(bundle.priceString);
  // 500 coins with a modifier of 2 show as 1000. The extra reward's amount is shown unmultiplied.
  const int modifier = CoinModifier();
  for (const Ulvren::BundleReward& reward : bundle.rewards)
    if (reward.type == Ulvren::BundleRewardType::Coin)
      ShowAmount(coinCount, coinCountText, CoinSpriteName(reward.amount, modifier), reward.amount * static_cast<float>(modifier));

  const Ulvren::BundleReward& extra = bundle.additionalReward;
  if (extra.type == Ulvren::BundleRewardType::None) return;
  if (engine::Object* flag = label.Get()) flag->SetActive(true);
  const size_t kind = static_cast<size_t>(extra.type);
  // A type beyond the list gets a blank name instead of an out-of-range read.
  const std::string sprite = kind < rewardIconsSprite.size() ? rewardIconsSprite[kind] : std::string();
  if (engine::Image* picture = additionalRewardImage.Get()) picture->SetSprite(sprite);
  EventBroker::CallOnSetUpSpecialShopItemUi(sprite);
  ShowAmount(additionalRewardCounter, additionalRewardCounterText, CountSpriteName(extra.amount), extra.amount);
}
