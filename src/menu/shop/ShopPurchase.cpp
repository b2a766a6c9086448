/*
 * Finds the purchase service at the moment of buying and passes it the bundle, the level as text,
 * the screen's name and the callback. Buy's answer says whether the service took the purchase, not
 * whether it succeeded; that comes through `done`.
 */
#include "menu/shop/ShopPurchase.h"

#include "online/IAPManager.h"
#include "online/OnlinePlatform.h"

#include "foundation/events/EventBroker.h"
#include "foundation/services/ServiceLocator.h"

#include "engine/core/Log.h"

namespace ShopPurchase {

bool Buy(const Ulvren::BundleData& bundle, int levelNumber, const std::string& location, Done done) {
  IAPManager* iap = ServiceLocator::IsInited() ? ServiceLocator::TryFind<IAPManager>() : nullptr;
  bool handed = false;
  if (iap == nullptr) {
    engine::Log::Warning("{}: there is no purchase service; {} cannot be bought", location, bundle.productId);
    // An empty `done` is allowed, and calling an empty std::function would throw.
    if (done) done(false);
  } else {
    handed = iap->TryPurchase(bundle, std::to_string(levelNumber), location, std::move(done));
  }
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  if (platform && platform->device && !platform->device->internetReachable()) EventBroker::CallShowNoInternetPanel();
  return handed;
}

}  // namespace ShopPurchase
