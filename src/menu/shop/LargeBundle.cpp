/*
 * Fills a package tile from one catalogue entry, working with the helpers inherited from
 * ShopBundle. An entry already bought stops the setup at once; otherwise the icon, label and price
 * come first and the rewards follow in catalogue order. Coin rewards go to the tile's own coin
 * display, and the others take the parallel reward slots one by one.
 */
#include "menu/shop/LargeBundle.h"

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"

void LargeBundle::SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& shop) {
  if (KeepAndHideIfBought(bundleData, shop)) return;
  engine::Object* parent = bundleIconParent.Get();
  // The child count already includes the new icon: with two children before it, 3 - 2 = 1 puts it
  // between them. A parent that was empty gives -1, raised to 0.
  if (engine::Object* icon = CreateIcon(bundleIcons, bundle.iconId, parent); icon != nullptr && parent != nullptr)
    // Below the parent's last child, which stays drawn above it.
    icon->transform().SetSiblingIndex(std::max(0, parent->transform().childCount() - 2));

  if (bundle.label != Ulvren::ShopItemLabel::None) {
    const size_t kind = static_cast<size_t>(bundle.label);
    if (engine::Image* image = label.Get()) {
      image->gameObject().SetActive(true);
      if (kind < labels.size()) image->SetSprite(labels[kind]);
    }
    if (engine::Text* text = labelText.Get(); text != nullptr && kind < labelTexts.size())
      text->SetText(engine::Localization::Shared().Get(labelTexts[kind]));
  }
  if (engine::Text* price = buttonText.Get()) price->SetText(bundle.priceString);

  const int modifier = CoinModifier();
  size_t slot = 0;
  for (const Ulvren::BundleReward& reward : bundle.rewards) {
    if (reward.type == Ulvren::BundleRewardType::Coin) {
      // Coins use up no slot, so the next reward of another kind still gets the first free one.
      ShowAmount(coinCount, coinCountText, CoinSpriteName(reward.amount, modifier), reward.amount * static_cast<float>(modifier));
      continue;
    }
    if (slot >= rewardsIconsImage.size() || slot >= rewardsCount.size()) {
      engine::Log::Warning("shop: {} has more rewards than its tile has places", bundle.productId);
      break;
    }
    if (engine::Image* icon = rewardsIconsImage[slot].Get()) {
      icon->gameObject().SetActive(true);
      const size_t kind = static_cast<size_t>(reward.type);
      if (kind < rewardIconsSprite.size()) icon->SetSprite(rewardIconsSprite[kind]);
    }
    const std::string sprite = reward.type == Ulvren::BundleRewardType::InfiniteEnergy ? InfiniteSpriteName(reward.amount)
                                                                                         : CountSpriteName(reward.amount);
    // A slot without a text passes an empty handle, which ShowAmount skips.
    ShowAmount(rewardsCount[slot], slot < rewardsCountText.size() ? rewardsCountText[slot] : engine::Handle<engine::Text>(), sprite,
               reward.amount);
    ++slot;
  }
}
