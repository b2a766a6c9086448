#pragma once
// The more-offers button at the end of the shop's main view: it lays out the second view.

#include "menu/shop/ShopBundle.h"

class MoreOffers : public ShopBundle {
 public:
  void SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& panel_Shop) override;
  void OnButtonPress();
};
