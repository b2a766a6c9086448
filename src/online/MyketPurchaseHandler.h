#pragma once
// The billing of the second store (market Myket). Its public key for the application is the
// setting "stores.myket.publicKey". This store's service is initialised when the handler is made,
// and again when the purchase service starts.

#include "online/PurchaseHandler.h"

class MyketPurchaseHandler : public PurchaseHandler {
 public:
  static constexpr const char* kPublicKeySetting = "stores.myket.publicKey";

  MyketPurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey);

 protected:
  void LogInitializing() const override;
  void LogPurchasing() const override;
  void LogPurchaseFailed(const std::string& error) const override;
  void LogConsumed(const std::string& productId) const override;
  void LogConsumeFailed(const std::string& error) const override;
};
