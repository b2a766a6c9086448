#pragma once
// The special deal's menu button: shown from open level index 26 on until the deal has been
// bought ("SpecialDeal" saved). One frame after it is enabled it checks itself and, while the
// run's flag (GameSceneManager::showSpecialOffer) is set, opens the deal's popup by itself.

#include "engine/core/Component.h"

class SpecialOfferUI : public engine::Component {
 public:
  static constexpr int openAtLevel = 26;

  void ShowSpecialOffer();
  void OpenSpecialOffer_Popup();

 protected:
  void OnEnable() override;
};
