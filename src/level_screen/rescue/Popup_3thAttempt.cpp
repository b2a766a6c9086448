/*
 * Offers extra moves for coins when the current level has been lost a set number of times.
 * OpenAtThirdAttempt checks the lose count and opens the popup, Fill writes price and moves into
 * its widgets, and the pay button runs Purchase and then Close. The flag closed_ ends the popup's
 * life: once it is set, neither paying nor closing does anything more.
 */
#include "level_screen/rescue/Popup_3thAttempt.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "foundation/scene/GameSceneManager.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

namespace {

// Without a scene manager the modifier is 1, so prices stay at their base.
int CoinModifier() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  return scenes != nullptr ? scenes->gameData.coinModifier : 1;
}

std::string Number(long long value) { return engine::TextFormat::Number(static_cast<std::int64_t>(value), true); }

}  // namespace

std::string Popup_3thAttempt::DescribeText(int moves) {
  return fmt::format(" میتونی در ازای سکه {} حرکت اضافه دریافت کنی  ", Number(moves));
}

Popup_3thAttempt* Popup_3thAttempt::OpenAtThirdAttempt() {
  GameSceneManager* scenes = GameSceneManager::Instance();
  // currentLevel counts from 0, the lose counts from 1: currentLevel 4 asks about level 5. A count
  // of 2 opens the popup; 1 or 3 answers nullptr.
  const int number = (scenes != nullptr ? scenes->currentLevel : 0) + 1;
  if (EventBroker::CallGetLevelLoseCount(number) != kOfferedAtLoseCount) return nullptr;
  ClientCoordinator* coordinator = ClientCoordinator::Instance();
  if (coordinator == nullptr) {
    engine::Log::Warning("the third-attempt offer cannot open: there is no screen coordinator");
    return nullptr;
  }
  return coordinator->OpenPopup<Popup_3thAttempt>();
}

void Popup_3thAttempt::Start() { Fill(); }

void Popup_3thAttempt::OnEnable() { Fill(); }

// Runs from both Start and OnEnable; it only writes current values, so repeating it is harmless,
// and widgets that are gone are skipped.
void Popup_3thAttempt::Fill() {
  // Widened before multiplying, so the product cannot overflow an int: 50 base coins with a
  // modifier of 2 show 100.
  if (engine::Text* price = coinRequestetText.Get())
    price->SetText(Number(static_cast<long long>(CoinRequested) * CoinModifier()));
  if (engine::Image* coin = CoinImage.Get(); coin != nullptr && !coinSprite.empty()) coin->SetSprite(coinSprite);
  if (engine::Text* describe = describeText.Get()) describe->SetText(DescribeText(addMove));
  if (engine::Text* more = addMoreText.Get()) more->SetText(Number(addMove));
}

void Popup_3thAttempt::onPayPressButton() {
  // A press after closing must not charge a second time.
  if (closed_) return;
  Purchase();
  EventBroker::CallPlaySound("CLICK-2");
  Close();
}

void Popup_3thAttempt::Purchase() {
  const long long price = static_cast<long long>(CoinRequested) * CoinModifier();
  if (price > EventBroker::CallGetCoinRequest()) {
    EventBroker::CallOnOpenShopPanel();
    return;
  }
  // The moves are given only after the charge succeeds. The request carries the base coins; the
  // multiplied price serves the balance check and the log.
  const Ulvren::CurrencyRespone paid = EventBroker::CallSubtractCoinRequest(static_cast<float>(CoinRequested));
  if (!paid.success) {
    engine::Log::Error("third attempt: the charge of {} coins was refused ({}); no moves were bought", price, paid.report.value_or(""));
    return;
  }
  EventBroker::CallAddCarToCarListWithAnimation(addMove);
  if (engine::Button* button = payButton.Get()) button->SetInteractable(false);
  gameObject().SetActive(false);
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance()) {
    analytics->SendResourceEvent(false, AnalyticsEventManager::ResourceType::coin, static_cast<float>(CoinRequested),
                                 "3rdAttemp");
    analytics->SendDesignEvent("extra-move ", "extra-move-start-level", std::to_string(EventBroker::CallReturnOpenLevel()));
  }
}

void Popup_3thAttempt::Close() {
  if (closed_) return;
  // Set before the base call, so that a nested Close returns at once.
  closed_ = true;
  Popup::Close();
}
