#pragma once
// What a store's billing reports about a purchase: a success with the bought product and the
// store's purchase token, or a failure (its reason stays with the store handler's log).
//
// The purchase token proves the payment to the verification service: it goes into the
// verification request and the protected credential store, never into the log.

#include <string>

struct SuccessPurchase {
  std::string productId;      // the bought product id
  std::string transactionID;  // the store's purchase token
};

struct FailedPurchase {};
