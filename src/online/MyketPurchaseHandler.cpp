/*
 * Gives the purchase handler its Myket log wording and starts the store connection on
 * construction; the purchase steps themselves are left to the base class.
 */
#include "online/MyketPurchaseHandler.h"

#include "engine/core/Log.h"

MyketPurchaseHandler::MyketPurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey)
    : PurchaseHandler(std::move(store), std::move(publicKey)) {
  // Called from this body because virtual calls made in the base constructor would not yet reach
  // the Log overrides below.
  InitializePurchasing();
}

void MyketPurchaseHandler::LogInitializing() const { engine::Log::Info("calling initialize myket"); }

void MyketPurchaseHandler::LogPurchasing() const { engine::Log::Info("Purchasing with myket"); }

void MyketPurchaseHandler::LogPurchaseFailed(const std::string& error) const {
  engine::Log::Info("purchaseFailedEvent: " + error);
}

void MyketPurchaseHandler::LogConsumed(const std::string& productId) const {
  engine::Log::Info("consumePurchaseSucceededEvent: " + productId);
}

void MyketPurchaseHandler::LogConsumeFailed(const std::string& error) const {
  engine::Log::Info("consumePurchaseFailedEvent: " + error);
}
