#pragma once
// The rating panel of the menu: five stars and a submit button. Four or five stars send the
// player to the store app's review page; one to three thank the player; none asks for a rating.
// A rating is taken once per showing of the panel.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

class RateUs : public engine::Component {
 public:
  static constexpr const char* ratedKey = "PLAYER-RATED-FOR-THE-GAME";
  static constexpr const char* myketPackage = "ir.mservices.market";
  static constexpr const char* bazaarPackage = "com.farsitel.bazaar";
  static constexpr const char* noStoreApp = "bazaar or myket nasb nist!";

  int rate = 0;
  std::string emptyStar, fullStar;
  std::vector<engine::Handle<engine::Image>> stars;
  engine::ObjectHandle tnxPanel, youShouldRate;

  void SetStar(int rate);
  void submit();
  void FifthStar();
  void OpenRateUsPanel();

 protected:
  void OnEnable() override { submitted_ = false; }

 private:
  void HidePanel();
  bool submitted_ = false;
};
