#pragma once
// The owner of the special-car stock: a count for each of the four special cars, −1 while the
// car is locked. Reached only through the bus (GetSpecialCar, UseSpecialCar, AddSpecialCar); the
// counts are kept in the save file through DataManager under each car's key.
//
// Unlocking adds 1 (−1 → 0); grants to a locked car add the granted amount plus 1. A count that
// is stored but cannot be read answers 0 and is never written over: changes to it are refused
// (and logged) while it stays unreadable.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Component.h"

#include <string>

class SpecialCarManager : public engine::Component {
 public:
  static constexpr const char* jokerId = "JokerCar";
  static constexpr const char* clownId = "ClownCar";
  static constexpr const char* policeId = "PoliceCar";
  static constexpr const char* towtruckId = "TowtruckCar";

  // The car's save key; "" for any other value (none, or several cars at once).
  static std::string ReturnKeyOfType(Ulvren::SpecialCarType type);

  // The stored count, read from the save file each time; 0 when there is none or it cannot be read.
  int GetSpecialCarAmount(Ulvren::SpecialCarType type);
  // Takes one car from the count (no lower bound) and reports it to analytics.
  void UseSpecialCar(Ulvren::SpecialCarType type);
  // Adds `amount`, which may be negative, to the count.
  void AddSpecialCar(int amount, Ulvren::SpecialCarType type);

 protected:
  void Awake() override;
  // Loads the four counts, then starts answering the bus.
  void Start() override;
  void OnDestroy() override;

 private:
  struct Stock {
    int count = 0;
    bool unreadable = false;
  };
  Stock* StockOf(Ulvren::SpecialCarType type);
  void Load(Ulvren::SpecialCarType type, Stock& stock);
  // Saves count + delta; false (nothing changed) when refused or when the save failed.
  bool Change(Ulvren::SpecialCarType type, int delta);

  Stock _joker;
  Stock _clown;
  Stock _police;
  Stock _towtruck;
};
