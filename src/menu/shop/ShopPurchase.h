#pragma once
// How the menu's selling screens buy (the shop, the golden reserve and the special offer): the
// bundle goes to the purchase service with the level text for analytics and the screen's name;
// when the device has no internet, the no-internet notice is raised once the purchase has been
// handed over (the purchase service reports its own failure).
//
// `done` must not reach into a screen that may be gone by the time the store and the
// verification answer; wrap a screen's callback with ForScreen so that it does nothing then.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Handle.h"

#include <functional>
#include <string>

namespace ShopPurchase {

using Done = std::function<void(bool)>;

// False when nothing could be handed to a purchase service (none registered, or it refused).
bool Buy(const Ulvren::BundleData& bundle, int levelNumber, const std::string& location, Done done);

// A callback that runs `method` of `screen` while the screen lives, and does nothing afterwards.
template <class T>
Done ForScreen(T* screen, void (T::*method)(bool)) {
  return [handle = engine::MakeHandle(screen), method](bool ok) {
    if (T* live = handle.Get()) (live->*method)(ok);
  };
}

}  // namespace ShopPurchase
