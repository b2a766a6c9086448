/*
 * Hands the store and key to the shared purchase handler and logs consume results, a failure at
 * the same info level as a success.
 */
#include "online/BazaarPurchaseHandler.h"

#include "engine/core/Log.h"

BazaarPurchaseHandler::BazaarPurchaseHandler(std::shared_ptr<engine::StoreBilling> store, std::string publicKey)
    : PurchaseHandler(std::move(store), std::move(publicKey)) {}

void BazaarPurchaseHandler::LogConsumed(const std::string& productId) const { engine::Log::Info(productId); }

void BazaarPurchaseHandler::LogConsumeFailed(const std::string& error) const { engine::Log::Info(error); }
