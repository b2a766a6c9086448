#pragma once
// The templates of the shop and its offers, registered with the asset service under their class
// names: Panel_Shop with its tiles (SmallBundle, LargeBundle, MoreOffers, the row
// SmallShopBundleGroup and the bundle icons ShopBundleIcon0…), Panel_SpecialShopItem,
// Popup_GoldenReserve and Popup_SpecialOffer; and the golden reserve's unlock panel, which the
// menu builds in place. Each builder keeps its layout in named values at the top.
//
// The shop's free-coin tile is the object "FreeCoinIn8Hours" of the panel: a plain tile until the
// free-coin reward's own component is put on it.

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

class Panel_Shop;

namespace ShopScreens {

void Register(engine::Assets& assets);

// The shop as the shop tab's content: built under `tabRoot`, without the panel's own frame
// (background, title, close button and coin counter), below the tab's title band.
Panel_Shop* BuildIntoTab(engine::Engine& engine, engine::Object& tabRoot);

// The golden reserve's unlock panel, hidden, under `parent`.
engine::Object& BuildGoldenReserveUnlock(engine::Engine& engine, engine::Object& parent);

}  // namespace ShopScreens
