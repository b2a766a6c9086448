/*
 * Holds what the shop's tiles share: naming amount sprites, keeping the catalogue entry, creating
 * an icon and passing a purchase to the panel. A tile's setup calls KeepAndHideIfBought first,
 * since CreateIcon and Buy rely on the entry and panel handle it stores.
 */
#include "menu/shop/ShopBundle.h"

#include "menu/shop/Panel_Shop.h"

#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/storage/Storage.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

// The shortest decimal form keeps sprite names predictable: 30 gives "30" and 1.5 gives "1.5".
std::string ShopBundle::AmountText(float amount) { return fmt::format("{}", amount); }

std::string ShopBundle::CoinSpriteName(float baseAmount, int coinModifier) {
  return "Shop_" + AmountText(baseAmount * static_cast<float>(coinModifier));
}

std::string ShopBundle::CountSpriteName(float amount) { return "Shop_X" + AmountText(amount); }

std::string ShopBundle::InfiniteSpriteName(float minutes) { return "Shop_Infinite_X" + AmountText(minutes); }

int ShopBundle::CoinModifier() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

bool ShopBundle::KeepAndHideIfBought(const Ulvren::BundleData& bundleData, Panel_Shop& shop) {
  bundle = bundleData;
  panel_Shop = engine::MakeHandle(&shop);
  // An entry counts as bought only if it is one-time, names a save key and that key exists; the
  // stored value is not read.
  if (bundle.oneTime && !bundle.persistentDataKey.empty() && engine::Storage::Save().HasKey(bundle.persistentDataKey)) {
    gameObject().SetActive(false);
    return true;
  }
  return false;
}

engine::Object* ShopBundle::CreateIcon(const std::vector<std::string>& iconTemplates, int iconId, engine::Object* parent) {
  // Checked before the cast, since a negative id would become a huge index.
  if (iconId < 0 || iconId >= static_cast<int>(iconTemplates.size())) {
    engine::Log::Warning("shop: no icon {} for {}", iconId, bundle.productId);
    return nullptr;
  }
  return engine().assets().Instantiate(iconTemplates[static_cast<size_t>(iconId)], parent);
}

void ShopBundle::Buy() {
  if (Panel_Shop* shop = panel_Shop.Get()) shop->TryPurchase(bundle);
}

void ShopBundle::ShowAmount(const engine::Handle<engine::Image>& image, const engine::Handle<engine::Text>& text,
                            const std::string& sprite, float amount) {
  if (engine::Image* picture = image.Get()) picture->SetSprite(sprite);
  if (engine::Text* label = text.Get()) label->SetText(AmountText(amount));
}
