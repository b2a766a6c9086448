#pragma once
// The special deal's popup: it sells one bundle of the configuration's special deals (its buy
// button names the deal's index). After a purchase the menu button goes away, the menu re-checks
// its elements and the popup closes; a failed or cancelled purchase leaves it open. A popup gone
// before the purchase answered is left alone (the purchase is paid all the same).

#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <functional>

class Popup_SpecialOffer : public Popup {
 public:
  std::function<void()> onClose;
  // What the deal holds and costs (filled from the deal shown).
  engine::Handle<engine::Text> rewardsText, priceText;
  int dealIndex = 0;

  void Setup(std::function<void()> action) { onClose = std::move(action); }
  void TryPurchase(int index);
  void UpdateSpecialOfferUI(bool purchase);
  void Close() override;

 protected:
  void OnEnable() override;

 private:
  bool closed_ = false;
};
