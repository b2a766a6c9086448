/*
 * Describes a balance that can be raised, lowered and read, and gives its two enumerations the
 * names that the EnumText.h functions and the JSON conversions look up.
 */
#pragma once
// The balance interface of the coin, heart and wrench owners.

#include "foundation/data/EnumText.h"
#include "foundation/data/Responses.h"

namespace Ulvren {

class ICurrencyActions {
 public:
  // A balance is saved under "currency" followed by the member name.
  enum class CurrencyTypes : int { None = 0, Coin, Energy, Move, Joker, Clown, Police, TowTruck, GarageCurrency };
  // The heart state shown by the menu.
  enum class CurrencyState : int { None = 0, Full = 1, NotFull = 2, Infinite = 3 };

  // Virtual so that deleting an owner through this interface runs the owner's own destructor.
  virtual ~ICurrencyActions() = default;
  virtual CurrencyRespone Subtract(int amount) = 0;
  // Takes no amount, so how much is removed is up to the implementing owner.
  virtual CurrencyRespone Subtract() = 0;
  virtual CurrencyRespone Add(int amount) = 0;
  virtual int GetCurrencyBalance() = 0;
};

template <>
struct EnumNames<ICurrencyActions::CurrencyTypes> {
  using E = ICurrencyActions::CurrencyTypes;
  static constexpr std::string_view type = "CurrencyTypes";
  // A member added to the enumeration needs a row here. Without its row, GarageCurrency would come
  // out of EnumToText as "8", and EnumFromText would not find it.
  static constexpr std::array values{
      std::pair{E::None, std::string_view("None")},         std::pair{E::Coin, std::string_view("Coin")},
      std::pair{E::Energy, std::string_view("Energy")},     std::pair{E::Move, std::string_view("Move")},
      std::pair{E::Joker, std::string_view("Joker")},       std::pair{E::Clown, std::string_view("Clown")},
      std::pair{E::Police, std::string_view("Police")},     std::pair{E::TowTruck, std::string_view("TowTruck")},
      std::pair{E::GarageCurrency, std::string_view("GarageCurrency")}};
};

template <>
struct EnumNames<ICurrencyActions::CurrencyState> {
  using E = ICurrencyActions::CurrencyState;
  static constexpr std::string_view type = "CurrencyState";
  // Names are compared whole and case-sensitively: "NotFull" is found, "notfull" is not.
  static constexpr std::array values{std::pair{E::None, std::string_view("None")}, std::pair{E::Full, std::string_view("Full")},
                                     std::pair{E::NotFull, std::string_view("NotFull")},
                                     std::pair{E::Infinite, std::string_view("Infinite")}};
};

}  // namespace Ulvren
