/*
 * Ties one store's billing events to the callbacks of whoever asked. A purchase's two callbacks
 * sit in fields that the first outcome empties, while consumes wait in a queue of product and
 * callback. Both paths take the callback out and tidy the state before calling it, so a callback
 * may start the next purchase or consume at once.
 */
#include "online/PurchaseHandler.h"

#include "engine/core/Log.h"

#include <algorithm>

PurchaseHandler::PurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey)
    : store_(std::move(store)), publicKey_(std::move(publicKey)) {
  if (!store_) return;
  connections_ = {
      store_->purchaseSucceeded().Connect([this](const engine::StorePurchase& p) { purchaseSucceededEvent(p); }),
      store_->purchaseFailed().Connect([this](const std::string& e) { purchaseFailedEvent(e); }),
      store_->consumeSucceeded().Connect([this](const engine::StorePurchase& p) { consumePurchaseSucceededEvent(p); }),
      store_->consumeFailed().Connect([this](const std::string& e) { consumePurchaseFailedEvent(e); }),
  };
}

// The connected lambdas capture this, so they must be off the store before the handler goes, as
// others may keep the store alive. The indexes follow the order of the list in the constructor.
PurchaseHandler::~PurchaseHandler() {
  if (!store_) return;
  store_->purchaseSucceeded().Disconnect(connections_[0]);
  store_->purchaseFailed().Disconnect(connections_[1]);
  store_->consumeSucceeded().Disconnect(connections_[2]);
  store_->consumeFailed().Disconnect(connections_[3]);
}

void PurchaseHandler::InitializePurchasing() {
  LogInitializing();
  if (store_) store_->Initialize(publicKey_);
}

void PurchaseHandler::Purchase(const std::string& productId, OnSuccess success, OnFailure failure) {
  // Held before the store is asked, so that an outcome finds them whenever it comes.
  onSuccess = std::move(success);
  onFailure = std::move(failure);
  LogPurchasing();
  if (!store_) {
    engine::Log::Error("purchase: there is no store billing service; nothing can be bought");
    purchaseFailedEvent("no store billing service");
    return;
  }
  store_->Purchase(productId);
}

void PurchaseHandler::purchaseSucceededEvent(const engine::StorePurchase& purchase) {
  if (!onSuccess) return;
  OnSuccess call = std::move(onSuccess);
  // A moved-from std::function has no guaranteed state, so it is emptied explicitly; purchasing()
  // depends on that.
  onSuccess = nullptr;
  onFailure = nullptr;
  call(SuccessPurchase{purchase.productId, purchase.purchaseToken});
}

void PurchaseHandler::purchaseFailedEvent(const std::string& error) {
  if (!onFailure) return;
  OnFailure call = std::move(onFailure);
  onSuccess = nullptr;
  onFailure = nullptr;
  call(FailedPurchase{});
  LogPurchaseFailed(error);
}

void PurchaseHandler::ConsumeProduct(const std::string& productId, OnConsumed onConsumed) {
  if (!store_) {
    if (onConsumed) onConsumed(false);
    return;
  }
  consumes_.emplace_back(productId, std::move(onConsumed));
  store_->Consume(productId);
}

void PurchaseHandler::consumePurchaseSucceededEvent(const engine::StorePurchase& purchase) {
  LogConsumed(purchase.productId);
  // The oldest entry for the product is answered: with A, B, A waiting, a success for A takes the
  // first A and leaves B, A.
  auto it = std::find_if(consumes_.begin(), consumes_.end(), [&](const auto& c) { return c.first == purchase.productId; });
  if (it == consumes_.end()) return;
  OnConsumed call = std::move(it->second);
  consumes_.erase(it);
  if (call) call(true);
}

void PurchaseHandler::consumePurchaseFailedEvent(const std::string& error) {
  LogConsumeFailed(error);
  if (consumes_.empty()) return;
  // A failure brings an error text but no product, so it is matched to the consume that has waited
  // longest.
  OnConsumed call = std::move(consumes_.front().second);
  consumes_.pop_front();
  if (call) call(false);
}

std::vector<SuccessPurchase> PurchaseHandler::OwnedPurchases() const {
  std::vector<SuccessPurchase> owned;
  if (!store_) return owned;
  for (const engine::StorePurchase& p : store_->OwnedPurchases()) owned.push_back({p.productId, p.purchaseToken});
  return owned;
}
