#include "menu/special_offer/Popup_SpecialOffer.h"

#include "menu/shop/ShopPurchase.h"

#include "foundation/data/EnumText.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFormat.h"

#include <cmath>

namespace {
constexpr size_t kRewardLineLetters = 30;  // the rewards' list wraps on the popup's 780 px
}  // namespace

void Popup_SpecialOffer::OnEnable() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr || dealIndex < 0 || dealIndex >= static_cast<int>(scenes->gameData.specialDeals.size())) return;
  const Ulvren::BundleData& deal = scenes->gameData.specialDeals[static_cast<size_t>(dealIndex)];
  if (engine::Text* price = priceText.Get()) price->SetText(deal.priceString);
  std::string rewards;
  const auto add = [&](const Ulvren::BundleReward& reward) {
    if (reward.type == Ulvren::BundleRewardType::None) return;
    const float shown = reward.type == Ulvren::BundleRewardType::Coin ? reward.amount * static_cast<float>(scenes->gameData.coinModifier)
                                                                       : reward.amount;
    if (!rewards.empty()) rewards += "، ";
    rewards += engine::Localization::Shared().Get("special-offer-reward-" + Ulvren::EnumToText(reward.type)) + " " +
               std::to_string(std::llround(shown));
  };
  for (const Ulvren::BundleReward& reward : deal.rewards) add(reward);
  add(deal.additionalReward);
  if (engine::Text* text = rewardsText.Get()) text->SetText(engine::TextFormat::WrapWords(rewards, kRewardLineLetters));
}

void Popup_SpecialOffer::TryPurchase(int index) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr || index < 0 || index >= static_cast<int>(scenes->gameData.specialDeals.size())) {
    engine::Log::Warning("Popup_SpecialOffer: there is no special deal {}", index);
    return;
  }
  const Ulvren::BundleData deal = scenes->gameData.specialDeals[static_cast<size_t>(index)];
  ShopPurchase::Buy(deal, scenes->currentOpenLevel + 1, "Popup_SpecialOffer",
                    ShopPurchase::ForScreen(this, &Popup_SpecialOffer::UpdateSpecialOfferUI));
  EventBroker::CallPlaySound("CLICK-2");
}

void Popup_SpecialOffer::UpdateSpecialOfferUI(bool purchase) {
  if (!purchase) return;
  if (onClose) onClose();
  EventBroker::CallCheckMenuElements();
  Close();
}

void Popup_SpecialOffer::Close() {
  if (closed_) return;
  closed_ = true;
  Popup::Close();
  EventBroker::CallPlaySound("CLICK-1");
}
