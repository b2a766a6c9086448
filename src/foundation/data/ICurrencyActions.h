#pragma once
// The balance interface of the coin, heart and wrench owners.

#include "foundation/data/Responses.h"

namespace Ulvren {

class ICurrencyActions {
 public:
  // A balance is saved under "currency" followed by the member name.
  enum class CurrencyTypes : int { None = 0, Coin, Energy, Move, Joker, Clown, Police, TowTruck, GarageCurrency };
  // The heart state shown by the menu.
  enum class CurrencyState : int { None = 0, Full = 1, NotFull = 2, Infinite = 3 };

  virtual ~ICurrencyActions() = default;
  virtual CurrencyRespone Subtract(int amount) = 0;
  virtual CurrencyRespone Subtract() = 0;
  virtual CurrencyRespone Add(int amount) = 0;
  virtual int GetCurrencyBalance() = 0;
};

}  // namespace Ulvren
