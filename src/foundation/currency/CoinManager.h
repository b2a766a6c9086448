#pragma once
// The owner of the coin balance, reached only through the bus (GetCoinRequest, AddCoinRequest,
// SubtractCoinRequest). It sees display units only: the bus's coin raisers turn base coins into
// display coins with the configuration's coin modifier. Every change is saved at once and
// announced with DisplayCoin.
//
// When it starts, a coin modifier that changed since the last run rescales the stored balance
// once, as balance × new ÷ old, truncated toward zero.

#include "foundation/currency/CurrencyBalance.h"
#include "foundation/data/ICurrencyActions.h"

#include "engine/core/Component.h"

class CoinManager : public engine::Component, public Ulvren::ICurrencyActions {
 public:
  static constexpr const char* lastCoinModifierKey = "LastCoinModifier";
  static constexpr const char* notEnoughReport = "Not Enough Coins for this Operation";

  // Refused (with the balance unchanged) when the balance is smaller than `amount`.
  Ulvren::CurrencyRespone Subtract(int amount) override;
  // Not a coin operation: answers the default answer and does nothing.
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
  void RescaleForModifier();

  CurrencyBalance balance_{CurrencyTypes::Coin};
};
