/*
 * Shows one special deal's price and rewards when the popup is enabled, and sells a deal when its
 * button is pressed. The store's answer comes back through UpdateSpecialOfferUI, which closes the
 * popup only after success.
 */
#include "menu/special_offer/Popup_SpecialOffer.h"

#include "menu/scene/MenuWidgets.h"
#include "menu/shop/ShopPurchase.h"

#include "foundation/data/EnumText.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextLayout.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {
constexpr size_t kRewardLineLetters = 30;  // the rewards' list wraps on the popup's 780 px
}  // namespace

void Popup_SpecialOffer::OnEnable() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // Without a valid deal the texts stay as they were built, and the popup still opens.
  if (scenes == nullptr || dealIndex < 0 || dealIndex >= static_cast<int>(scenes->gameData.specialDeals.size())) return;
  const Ulvren::BundleData& deal = scenes->gameData.specialDeals[static_cast<size_t>(dealIndex)];
  if (engine::Text* price = priceText.Get()) price->SetText(deal.priceString);
  // Each reward its number before its unit, as Persian reads: "۶۰ دقیقه جان بی‌نهایت".
  std::vector<std::string> items;
  const auto add = [&](const Ulvren::BundleReward& reward) {
    if (reward.type == Ulvren::BundleRewardType::None) return;
    const engine::Localization& texts = engine::Localization::Shared();
    items.push_back(fmt::format(fmt::runtime(texts.Get("special-offer-reward")), MenuWidgets::RewardNumber(reward, scenes->gameData.coinModifier),
                                texts.Get("special-offer-reward-" + Ulvren::EnumToText(reward.type))));
  };
  for (const Ulvren::BundleReward& reward : deal.rewards) add(reward);
  add(deal.additionalReward);
  // Lines of whole rewards, so that a number never ends a line away from its unit.
  const auto letters = [](const std::string& text) { return engine::TextLayout::DecodeUtf8(text).size(); };
  std::string rewards, line;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "،" : "");
    // The 1 is the joining space. Items of 12, 10 and 9 letters, commas included, give 12, then
    // 23, then 33 > 30, so the third starts a new line. An item longer than 30 stands alone on its
    // line, uncut.
    if (!line.empty() && letters(line) + 1 + letters(item) > kRewardLineLetters) {
      rewards += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  rewards += line;
  if (engine::Text* text = rewardsText.Get()) text->SetText(rewards);
}

void Popup_SpecialOffer::TryPurchase(int index) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  if (scenes == nullptr || index < 0 || index >= static_cast<int>(scenes->gameData.specialDeals.size())) {
    engine::Log::Warning("Popup_SpecialOffer: there is no special deal {}", index);
    return;
  }
  const Ulvren::BundleData deal = scenes->gameData.specialDeals[static_cast<size_t>(index)];
  // Level indexes start at 0, so index 26 is reported as level 27.
  ShopPurchase::Buy(deal, scenes->currentOpenLevel + 1, "Popup_SpecialOffer",
                    ShopPurchase::ForScreen(this, &Popup_SpecialOffer::UpdateSpecialOfferUI));
  EventBroker::CallPlaySound("CLICK-2");
}

void Popup_SpecialOffer::UpdateSpecialOfferUI(bool purchase) {
  if (!purchase) return;
  // The callback runs before Close, while the popup is still open.
  if (onClose) onClose();
  EventBroker::CallCheckMenuElements();
  Close();
}

void Popup_SpecialOffer::Close() {
  if (closed_) return;
  // Set before the base class closes, so a repeated call neither closes nor plays the sound twice.
  closed_ = true;
  Popup::Close();
  EventBroker::CallPlaySound("CLICK-1");
}
