/*
 * Shows the golden reserve's content and sells it through ShopPurchase. Enabling the popup reads
 * the reserve service and passes its numbers through the bar, the state and the widgets, in that
 * order, because the later steps use what the earlier ones set. A successful purchase repeats this
 * refresh, runs the callback given to Setup and closes the popup.
 */
#include "menu/golden_reserve/Popup_GoldenReserve.h"

#include "menu/shop/ShopPurchase.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"

#include <cmath>

int Popup_GoldenReserve::CoinModifier() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

// Full is tested first, so a full reserve is FULL whatever the second argument says.
Popup_GoldenReserve::ReserveState Popup_GoldenReserve::StateOf(bool isFull, bool isInValidLimit) {
  if (isFull) return ReserveState::FULL;
  return isInValidLimit ? ReserveState::InLimit : ReserveState::NotEnough;
}

void Popup_GoldenReserve::OnEnable() {
  if (const GoldenReserveManager* service = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr)
    UpdatePopupGolden(*service);
}

void Popup_GoldenReserve::UpdatePopupGolden(const GoldenReserveManager& service) {
  UpdateProgressionBar(0, service.LowerLimit(), service.UpperLimit(), service.GetGoldenReserveValue());
  UpdateState(service.IsFull(), service.IsInValidLimit());
  UpdateUIbyState(reserveState);
}

void Popup_GoldenReserve::UpdateProgressionBar(int baseValue, int lowerValue, int upperValue, int goldenValue) {
  if (engine::Slider* bar = progressBarSlider.Get()) {
    // The range is set before the value, so the value is placed on the new scale.
    bar->SetRange(0, static_cast<float>(upperValue));
    bar->SetValue(static_cast<float>(goldenValue));
  }
  const int modifier = CoinModifier();
  const std::array<int, 3> marks{baseValue, lowerValue, upperValue};
  // Marks are in shown coins while the bar keeps raw units: a limit of 500 with a modifier of 10
  // reads 5000. Widening to long long first keeps the product from overflowing an int.
  for (size_t i = 0; i < marks.size(); ++i)
    if (engine::Text* mark = checkPoints_Text[i].Get()) mark->SetText(std::to_string(static_cast<long long>(marks[i]) * modifier));
}

void Popup_GoldenReserve::UpdateState(bool isFull, bool isInValidLimit) { reserveState = StateOf(isFull, isInValidLimit); }

void Popup_GoldenReserve::UpdateUIbyState(ReserveState state) {
  const bool full = state == ReserveState::FULL;
  if (engine::Object* image = fullImage_GO.Get()) image->SetActive(full);
  if (engine::Text* number = numberText.Get()) {
    // The content is read back from the slider, so UpdateProgressionBar must have run before.
    // Without a slider the number shows 0.
    const float value = progressBarSlider.Get() != nullptr ? progressBarSlider.Get()->value() : 0;
    number->SetText(std::to_string(std::llround(value) * CoinModifier()));
  }
  if (full)
    if (engine::Animator* animator = panelAnimator.Get()) animator->SetTrigger("Open");
  // All guides are hidden before one is shown, so a text from the previous state cannot stay. If
  // several entries name the same state, only the first is shown.
  for (const GuideText& guide : guideTexts)
    if (engine::Object* text = guide.guideText_GO.Get()) text->SetActive(false);
  for (const GuideText& guide : guideTexts)
    if (guide.reserveState == state) {
      if (engine::Object* text = guide.guideText_GO.Get()) text->SetActive(true);
      break;
    }
  if (engine::Button* buy = buyButton.Get()) buy->SetInteractable(state != ReserveState::NotEnough);
}

// The index is ignored, as there is one product here.
void Popup_GoldenReserve::TryPurchase(int) {
  GameSceneManager* scenes = GameSceneManager::Instance();
  const GoldenReserveManager* service = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr;
  if (scenes == nullptr || service == nullptr) {
    engine::Log::Warning("Popup_GoldenReserve: the golden reserve cannot be bought here");
    return;
  }
  // A copy: the configuration's product stays as it is.
  Ulvren::BundleData reserve = scenes->gameData.goldReserve;
  // The reward is the raw content, without the modifier used for display: a reserve of 500 shown
  // as 5000 is sold as 500.
  reserve.rewards = {Ulvren::BundleReward{Ulvren::BundleRewardType::Coin, static_cast<float>(service->GetGoldenReserveValue())}};
  ShopPurchase::Buy(reserve, scenes->currentOpenLevel + 1, "Popup_GoldenReserve",
                    ShopPurchase::ForScreen(this, &Popup_GoldenReserve::UpdateShopUI));
}

void Popup_GoldenReserve::UpdateShopUI(bool isSucess) {
  // A failed purchase leaves the popup open and unchanged.
  if (!isSucess) return;
  // The purchase service has emptied the reserve already.
  if (const GoldenReserveManager* service = ServiceLocator::IsInited() ? ServiceLocator::TryFind<GoldenReserveManager>() : nullptr)
    UpdatePopupGolden(*service);
  if (checkMenuButtonAction) checkMenuButtonAction();
  Close();
}

void Popup_GoldenReserve::Close() {
  // A second call does nothing, so the sound, the blocker's removal and the base class's close
  // happen once.
  if (closed_) return;
  closed_ = true;
  EventBroker::CallPlaySound("CLICK-1");
  EventBroker::CallRemoveFromScrollBlockers(gameObject().GetInstanceID());
  Popup::Close();
}
