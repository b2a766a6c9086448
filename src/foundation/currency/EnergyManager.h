#pragma once
// The owner of the hearts, reached only through the bus. One heart regenerates per 30-minute
// period up to the full count; infinite hearts run for bought or won minutes. Both periods are
// kept as end times in the save file ("ENERGY-RESET-TIME", "ENERGY-INFINITE-TIME", ISO 8601 in
// UTC, "" for none), so they run on while the game is closed and are brought up to date when the
// menu checks (CheckEnergy).
//
// Catching up: when a check finds the stored period end passed, one heart is owed for that
// period and one for every further whole 30 minutes since it, credited up to full; the stored end
// moves forward by the periods credited, so elapsed time is never credited twice however often
// the menu checks. When a period ends and hearts are still missing, the next period starts at
// once.

#include "foundation/currency/CurrencyBalance.h"
#include "foundation/data/ICurrencyActions.h"
#include "foundation/time/MinutesTimer.h"

#include "engine/core/Component.h"
#include "engine/time/DateTime.h"

#include <limits>
#include <optional>
#include <string>

class EnergyManager : public engine::Component, public Ulvren::ICurrencyActions {
 public:
  static constexpr const char* timeKeyName = "ENERGY-RESET-TIME";
  static constexpr const char* infiniteKeyName = "ENERGY-INFINITE-TIME";
  static constexpr const char* notEnoughReport = "Not Enough Energy for this Operation";
  static constexpr const char* overFullReport = "Energy was getting to be more than full amount";
  // No count above this is ever stored; below kFreePlayBelowLevel spending is free and answers it.
  static constexpr int kMaxEnergy = 5;
  static constexpr int kFreePlayBelowLevel = 4;
  static constexpr int kPeriodMinutes = 30;
  // The balance answered while hearts are infinite.
  static constexpr int kInfiniteBalance = std::numeric_limits<int>::max();

  EnergyManager();

  // Configured: the full heart count.
  int fullEnergyAmount = 5;
  CurrencyState currentState = CurrencyState::None;
  // Counts the running regeneration period and the running infinite period.
  MinutesTimer EnergyTimer;
  MinutesTimer infiniteTimer;

  // Spends one heart for a restart or for leaving a level that was not won.
  Ulvren::CurrencyRespone Subtract() override;
  // Hearts are spent one at a time: answers the default answer and does nothing.
  Ulvren::CurrencyRespone Subtract(int amount) override;
  // Refused whole (nothing clipped) when the count would go above 5.
  Ulvren::CurrencyRespone Add(int amount) override;
  // The largest int while infinite; otherwise the stored count (0 when missing or unreadable).
  int GetCurrencyBalance() override;

  // Minutes until the hearts are full, for the reminder: 0 when full or infinite.
  int GetWhenEnergyFull();
  // Adds minutes of infinite hearts; minutes granted during a running period extend it.
  void SetInfiniteWithTime(int minutes);
  // Brings the state up to date; the menu raises it when it opens.
  void CheckEnergy();
  // Starts or extends the infinite period by `infiniteTime` minutes (0: as stored).
  void CheckInfiniteTimer(int infiniteTime);
  // Saves a date text under one of the two keys; false when the save failed.
  bool WriteTimeToDrive(const std::string& value, const std::string& key);

  int RetunEnergyDeficit() const { return fullEnergyAmount - energy(); }
  void GotoState(CurrencyState state) { currentState = state; }
  void FullUpdate() {}

  // Hearts held, as last loaded or changed.
  int energy() const { return _energy.value(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct StoredTime {
    enum class Kind { None, At, Unreadable } kind = Kind::None;
    engine::DateTime at;
  };
  // A stored end time; an unreadable one is logged.
  static StoredTime ReadTime(const char* key);

  // Full, or the regeneration check when hearts are missing.
  void CheckRegeneration();
  void CheckEnergyTime();
  // Credits the hearts owed since the period that ended at `end`. Answers the minutes until the
  // next heart when hearts are still missing; nothing when they are full (state Full, reset time
  // cleared) or when a save failed (state None).
  std::optional<double> CreditPeriodsSince(engine::DateTime end, engine::DateTime now, bool displayWhenFull);
  void OnEnergyPeriodEnd();
  void OnInfinitePeriodEnd();
  void ShowFull(bool always);

  CurrencyBalance _energy{CurrencyTypes::Energy};
};
