/*
 * Remembers the shop that sets it up and, when pressed, asks that shop to lay out its second view.
 */
#include "menu/shop/MoreOffers.h"

#include "menu/shop/Panel_Shop.h"

#include "foundation/events/EventBroker.h"

void MoreOffers::SetUp(const Ulvren::BundleData&, Panel_Shop& shop) { panel_Shop = engine::MakeHandle(&shop); }

void MoreOffers::OnButtonPress() {
  if (Panel_Shop* shop = panel_Shop.Get()) shop->OnMoreOfferConnection();
  EventBroker::CallPlaySound("CLICK-2");
}
