#pragma once
// The payout of a bought bundle: what each reward kind grants, through the data owners' bus
// requests, and which resource event it reports.
//
// A bundle pays its rewards in order, then its additional reward when that has a kind; the bundle
// itself is left as it was. Amounts are made safe before anything is granted: a value that is not
// a number, or below 0, pays 0; one above what the balance could still hold is cut to that, before
// any conversion to a whole number (truncated toward zero), so a catalogue amount of 1e30 never
// overflows. A car is granted amount + 1 while it is locked (stock −1).

#include "foundation/data/ConfigRecords.h"
#include "online/AnalyticsEventManager.h"

#include <optional>
#include <span>

namespace PurchaseRewards {

enum class Payout { Nothing, SpecialCar, InfiniteEnergyMinutes, Coins };

struct Row {
  Ulvren::BundleRewardType type;
  Payout payout;
  std::optional<Ulvren::SpecialCarType> car;
  std::optional<AnalyticsEventManager::ResourceType> resource;  // reported as a source, item "Purchase"
};

std::span<const Row> Table();
const Row* RowOf(Ulvren::BundleRewardType type);

// `amount` clamped to a finite value in [0, largest].
double Clamp(double amount, double largest);
// The largest base coin amount that still makes a coin balance once the raiser scales it by
// `coinModifier` in single precision.
float LargestBaseCoins(int coinModifier);

// The cars a reward of `amount` grants to `car` (made safe as above), and the grant itself, which
// adds 1 more while the car is locked; false when the count did not change by that (no owner, or
// the owner refused). Every reward that grants cars goes through these two.
int CarsToGrant(Ulvren::SpecialCarType car, double amount);
bool GrantCars(Ulvren::SpecialCarType car, int cars);

// Grants one reward and reports it once the save file holds it. False when an owner refused it
// (its save failed, its stored value cannot be read) or no owner is there to take it; a reward
// that pays nothing (kind None, an amount of 0) answers true. Inside a change set of the save
// file the grant is staged there and reported when the set lands.
bool Pay(const Ulvren::BundleReward& reward);
// Grants every reward of the bundle, then its additional one, in one change set of the save
// file: all of them land, or (false) none does.
bool Pay(const Ulvren::BundleData& bundle);

}  // namespace PurchaseRewards
