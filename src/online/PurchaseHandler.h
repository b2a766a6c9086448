#pragma once
// One store's billing as the purchase service uses it: buy a product, connect the store's billing
// service for the application, consume a bought product so it can be bought again, and list what
// was bought and not consumed yet.
//
// The two stores' handlers (BazaarPurchaseHandler, MyketPurchaseHandler) differ only in their log
// lines and in how often the service is initialised; the flow is this class's. A handler listens
// to its store service's four events from its construction on. It holds the callbacks of one
// purchase at a time and lets go of them with the first outcome, so a success the store reports
// twice reaches the purchase service once; an outcome that arrives while nothing is held is
// ignored. Consume outcomes go to the callback given with each consume, in the order asked.
//
// Neither purchase tokens nor the application's public key are written to the log.

#include "online/SuccessPurchase.h"

#include "engine/store/StoreBilling.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PurchaseHandler {
 public:
  using OnSuccess = std::function<void(const SuccessPurchase&)>;
  using OnFailure = std::function<void(const FailedPurchase&)>;
  using OnConsumed = std::function<void(bool consumed)>;

  virtual ~PurchaseHandler();
  PurchaseHandler(const PurchaseHandler&) = delete;
  PurchaseHandler& operator=(const PurchaseHandler&) = delete;

  // Buys a product; one of the callbacks follows on a later frame.
  virtual void Purchase(const std::string& productId, OnSuccess onSuccess, OnFailure onFailure);
  // Connects (or reconnects) the store's billing service with the application's public key.
  virtual void InitializePurchasing();
  // Consumes a bought product; `onConsumed` (may be empty) hears whether it went through.
  virtual void ConsumeProduct(const std::string& productId, OnConsumed onConsumed = {});
  // What the store holds as bought and not consumed.
  virtual std::vector<SuccessPurchase> OwnedPurchases() const;

  // True while a purchase's callbacks are held.
  bool purchasing() const { return static_cast<bool>(onSuccess) || static_cast<bool>(onFailure); }

 protected:
  PurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey);

  // The store's four events.
  void purchaseSucceededEvent(const engine::StorePurchase& purchase);
  void purchaseFailedEvent(const std::string& error);
  void consumePurchaseSucceededEvent(const engine::StorePurchase& purchase);
  void consumePurchaseFailedEvent(const std::string& error);

  // What each store writes to the log.
  virtual void LogInitializing() const {}
  virtual void LogPurchasing() const {}
  virtual void LogPurchaseFailed(const std::string& /*error*/) const {}
  virtual void LogConsumed(const std::string& productId) const = 0;
  virtual void LogConsumeFailed(const std::string& error) const = 0;

  std::shared_ptr<engine::StoreBilling> store_;
  std::string publicKey_;
  OnSuccess onSuccess;
  OnFailure onFailure;

 private:
  std::deque<std::pair<std::string, OnConsumed>> consumes_;
  std::vector<int> connections_;
};
