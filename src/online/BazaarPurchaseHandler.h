#pragma once
// The billing of the first store (market Bazaar). Its public key for the application is the
// setting "stores.bazaar.publicKey".

#include "online/PurchaseHandler.h"

class BazaarPurchaseHandler : public PurchaseHandler {
 public:
  static constexpr const char* kPublicKeySetting = "stores.bazaar.publicKey";

  BazaarPurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey);

 protected:
  void LogConsumed(const std::string& productId) const override;
  void LogConsumeFailed(const std::string& error) const override;
};
