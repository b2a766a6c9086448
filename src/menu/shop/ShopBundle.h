#pragma once
// A tile of the shop: set up from one catalogue entry by the shop panel that placed it. The
// tiles (SmallBundle, LargeBundle, MoreOffers) are templates of the asset service.
//
// Amount pictures are sprites named after the amount: "Shop_{0}" for coins in shown units (base ×
// the configuration's coin modifier), "Shop_X{0}" for a count and "Shop_Infinite_X{0}" for minutes
// of unlimited hearts, the amount written as a decimal number without trailing zeros
// ("Shop_25" for 2.5 base coins at modifier 10, "Shop_X1.5"). The amount is also written on a
// label beside its picture, so it reads while there is no art.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class Panel_Shop;

class ShopBundle : public engine::Component {
 public:
  virtual void SetUp(const Ulvren::BundleData& bundleData, Panel_Shop& panel_Shop) = 0;

  // The decimal text of an amount, without trailing zeros.
  static std::string AmountText(float amount);
  static std::string CoinSpriteName(float baseAmount, int coinModifier);
  static std::string CountSpriteName(float amount);
  static std::string InfiniteSpriteName(float minutes);
  // The configuration's coin modifier (1 without a configuration).
  static int CoinModifier();

 protected:
  // Keeps the entry; a one-time bundle already bought hides the tile (it keeps its place in its
  // row) and answers true.
  bool KeepAndHideIfBought(const Ulvren::BundleData& bundleData, Panel_Shop& panel_Shop);
  // Builds the icon template number `iconId` of `iconTemplates` under `parent`; nullptr (logged)
  // when there is none.
  engine::Object* CreateIcon(const std::vector<std::string>& iconTemplates, int iconId, engine::Object* parent);
  // Buys the kept entry through the panel.
  void Buy();
  static void ShowAmount(const engine::Handle<engine::Image>& image, const engine::Handle<engine::Text>& text,
                         const std::string& sprite, float amount);

 public:
  Ulvren::BundleData bundle;
  engine::Handle<Panel_Shop> panel_Shop;
};
