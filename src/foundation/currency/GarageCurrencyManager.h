#pragma once
// The owner of the wrench balance (the garage currency earned by winning levels and spent on
// garage quests), reached only through the bus (GetGarageCurrencyRequest,
// AddGarageCurrencyRequest, SubtractGarageCurrencyRequest). Every change is saved at once and
// announced with DisplayGarageCurrency.

#include "foundation/currency/CurrencyBalance.h"
#include "foundation/data/ICurrencyActions.h"

#include "engine/core/Component.h"

class GarageCurrencyManager : public engine::Component, public Ulvren::ICurrencyActions {
 public:
  static constexpr const char* notEnoughReport = "Not Enough GarageCurrency for this Operation";

  // Refused (with the balance unchanged) when the balance is smaller than `amount`.
  Ulvren::CurrencyRespone Subtract(int amount) override;
  // Not a wrench operation: answers the default answer and does nothing.
  Ulvren::CurrencyRespone Subtract() override;
  // No upper bound; refused only when the save fails or the balance would leave the range of int.
  Ulvren::CurrencyRespone Add(int amount) override;
  // Loads the stored balance (0 when it is missing or cannot be read).
  int GetCurrencyBalance() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  CurrencyBalance balance_{CurrencyTypes::GarageCurrency};
};
