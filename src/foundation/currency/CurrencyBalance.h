#pragma once
// One balance of the player as its owner keeps it: saved through DataManager under "currency" +
// the currency's name, read from the save file's memory (so inside a change set of the save file
// it is the staged balance, and after an undone change set the stored one again), and whether the
// stored one could be read.
//
// A stored balance that is there but cannot be read is never written over: the owner answers 0
// for it and every change is refused (and logged) until a load reads it again.

#include "foundation/data/ICurrencyActions.h"

#include <cstdint>
#include <string>

class CurrencyBalance {
 public:
  explicit CurrencyBalance(Ulvren::ICurrencyActions::CurrencyTypes type);

  const std::string& id() const { return id_; }
  // The balance held in the save file's memory; 0 when it is missing or cannot be read.
  int value() const;
  // True while the stored balance could not be read.
  bool unreadable() const { return unreadable_; }

  // Loads the stored balance and answers it. Missing: 0, and the load's report goes
  // to the error-report hook. Unreadable: 0, logged at error level.
  int Load();
  // Saves `next` as the balance; only a saved (or, in a change set, staged) balance becomes
  // value(). A failed save answers success false with the unchanged value and the save's report;
  // so does a change while the stored balance cannot be read.
  Ulvren::CurrencyRespone Store(int next);

  // Saves value() + `delta` as Store does; refused, unchanged, when the sum leaves the range of
  // int.
  Ulvren::CurrencyRespone Change(int64_t delta);

 private:
  // True unless the stored balance still cannot be read after loading it again (logged).
  bool Readable();
  Ulvren::CurrencyRespone Save(int next);

  std::string id_;
  bool unreadable_ = false;
};
