#pragma once
// The offer at the start of a player's third attempt at the open level: extra moves for coins
// before the first tap. Opened through the screen coordinator; the player pays or closes it.
// A balance of at least the price pays; with less the shop opens instead. Either way the popup
// then closes.

#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

class Popup_3thAttempt : public Popup {
 public:
  // The lose count of the level at whose start the popup is offered.
  static constexpr int kOfferedAtLoseCount = 2;

  // ---- editor values
  int addMove = 5;
  int CoinRequested = 50;  // base coins
  std::string coinSprite;

  // ---- screen objects
  engine::Handle<engine::Text> coinRequestetText, addMoreText, describeText;
  engine::Handle<engine::Image> CoinImage;
  engine::Handle<engine::Button> payButton;

  // The description with the number of moves.
  static std::string DescribeText(int moves);
  // Opens the popup when the current level's lose count says this is the third attempt; answers
  // the popup opened, or nullptr.
  static Popup_3thAttempt* OpenAtThirdAttempt();

  // The pay button.
  void onPayPressButton();
  // The close button; also the end of paying.
  void Close() override;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  void Fill();
  void Purchase();
  bool closed_ = false;
};
