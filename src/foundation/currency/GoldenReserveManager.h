#pragma once
// The golden reserve: a piggy bank of base coins that fills as the player wins new levels and
// can be bought whole once it holds enough. A run-long service of the registry. Every read goes
// to the save file ("GOLDEN-RESERVE-VALUE", missing reads as 0).
//
// A stored value that cannot be read is never written over: it reads as 0 and AddCoin changes
// nothing (and logs) while it stays unreadable.

#include "foundation/services/IService.h"

#include "engine/storage/SaveFile.h"

class GoldenReserveManager : public IService {
 public:
  static constexpr const char* s_goldenReserveValue = "GOLDEN-RESERVE-VALUE";

  GoldenReserveManager() = default;
  GoldenReserveManager(int lowerLimit, int upperLimit) : _UpperLimit(upperLimit), _LowerLimit(lowerLimit) {}

  // Full at this value, and never more.
  int UpperLimit() const { return _UpperLimit; }
  // Can be bought from this value on.
  int LowerLimit() const { return _LowerLimit; }

  int GetGoldenReserveValue() const { return LoadGoldenReserveValue(); }
  bool IsFull() const { return GetGoldenReserveValue() == _UpperLimit; }
  bool IsInValidLimit() const;

  // A negative amount empties the reserve; otherwise it fills by `coinAmount`, up to the upper
  // limit. False when the value could not be saved, or could not be read to begin with; the
  // stored value is then as it was.
  bool AddCoin(int coinAmount);

  // The stored value; 0 when missing or unreadable.
  int LoadGoldenReserveValue(engine::SaveStatus* status = nullptr) const;
  bool SaveGoldenReserveValue(int amount);

  void ChangeLimit(int lowerLimit, int upperLimit) {
    _LowerLimit = lowerLimit;
    _UpperLimit = upperLimit;
  }

 private:
  int _UpperLimit = 90;
  int _LowerLimit = 60;
};
