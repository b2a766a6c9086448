#pragma once
// The golden reserve's popup: a bar of the reserve's content with its marks (start, the lower
// limit from which it can be bought, the upper limit at which it is full), the content in shown
// coins, a guide text for the state and the buy button. Buying sells the whole content for the
// price of the configuration's golden-reserve product; the purchase service empties the reserve
// once it has paid, and the popup then refreshes, runs the menu button's check and closes.
//
// A popup gone before the purchase answered is left alone (the purchase is paid all the same).

#include "foundation/currency/GoldenReserveManager.h"
#include "foundation/navigation/Popup.h"

#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <array>
#include <functional>
#include <vector>

class Popup_GoldenReserve : public Popup {
 public:
  enum class ReserveState { FULL = 0, InLimit = 1, NotEnough = 2 };
  struct GuideText {
    ReserveState reserveState = ReserveState::NotEnough;
    engine::ObjectHandle guideText_GO;
  };

  ReserveState reserveState = ReserveState::NotEnough;
  engine::ObjectHandle fullImage_GO;
  engine::Handle<engine::Text> numberText;
  engine::Handle<engine::Animator> panelAnimator;
  engine::Handle<engine::Slider> progressBarSlider;
  std::array<engine::Handle<engine::Text>, 3> checkPoints_Text;
  std::vector<GuideText> guideTexts;
  engine::Handle<engine::Button> buyButton;
  std::function<void()> checkMenuButtonAction;

  void Setup(std::function<void()> CheckMenuButtonAction) { checkMenuButtonAction = std::move(CheckMenuButtonAction); }
  void UpdatePopupGolden(const GoldenReserveManager& service);
  void UpdateProgressionBar(int baseValue, int lowerValue, int upperValue, int goldenValue);
  void UpdateState(bool isFull, bool isInValidLimit);
  void UpdateUIbyState(ReserveState state);
  void TryPurchase(int index);
  void UpdateShopUI(bool isSucess);
  void Close() override;

  // The state of a reserve: full, within the limits, or not enough.
  static ReserveState StateOf(bool isFull, bool isInValidLimit);

 protected:
  void OnEnable() override;

 private:
  static int CoinModifier();
  bool closed_ = false;
};
