/*
 * Keeps the stock of the four special cars and changes it on bus events. The save file is the
 * authority: a query reads it directly, and a change reloads the count, checks it, saves the new
 * one through DataManager and only then updates the member in memory. Using a car is a change by
 * -1 that is also reported to analytics once it is saved; adding one goes through the same path
 * without a report.
 */
#include "foundation/data_managers/SpecialCarManager.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "online/AnalyticsEventManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <limits>
#include <optional>

using Ulvren::SpecialCarType;

namespace {

// The switch has no default label, so a compiler with switch warnings on can point out a new type
// not handled here. A value outside the four gives nullopt.
std::optional<AnalyticsEventManager::ResourceType> ResourceOf(SpecialCarType type) {
  switch (type) {
    case SpecialCarType::Joker: return AnalyticsEventManager::ResourceType::joker;
    case SpecialCarType::Clown: return AnalyticsEventManager::ResourceType::clown;
    case SpecialCarType::Police: return AnalyticsEventManager::ResourceType::police;
    case SpecialCarType::TowTruck: return AnalyticsEventManager::ResourceType::towTruck;
  }
  return std::nullopt;
}

}  // namespace

std::string SpecialCarManager::ReturnKeyOfType(SpecialCarType type) {
  switch (type) {
    case SpecialCarType::Joker: return jokerId;
    case SpecialCarType::Clown: return clownId;
    case SpecialCarType::Police: return policeId;
    case SpecialCarType::TowTruck: return towtruckId;
  }
  return "";
}

// Returns a pointer into this object, or nullptr for a value outside the four types; Change relies
// on that to refuse such a type.
SpecialCarManager::Stock* SpecialCarManager::StockOf(SpecialCarType type) {
  switch (type) {
    case SpecialCarType::Joker: return &_joker;
    case SpecialCarType::Clown: return &_clown;
    case SpecialCarType::Police: return &_police;
    case SpecialCarType::TowTruck: return &_towtruck;
  }
  return nullptr;
}

void SpecialCarManager::Awake() { engine().DontDestroyOnLoad(gameObject()); }

// The counts are loaded before the handlers are subscribed, so no event reaches a stock that was
// not read yet. StockOf cannot give nullptr for the types listed here.
void SpecialCarManager::Start() {
  for (SpecialCarType type : {SpecialCarType::Joker, SpecialCarType::Clown, SpecialCarType::Police, SpecialCarType::TowTruck})
    Load(type, *StockOf(type));
  EventBroker::GetSpecialCar.Subscribe(this, &SpecialCarManager::GetSpecialCarAmount);
  EventBroker::UseSpecialCar.Subscribe(this, &SpecialCarManager::UseSpecialCar);
  EventBroker::AddSpecialCar.Subscribe(this, &SpecialCarManager::AddSpecialCar);
}

void SpecialCarManager::OnDestroy() {
  EventBroker::GetSpecialCar.Unsubscribe(this, &SpecialCarManager::GetSpecialCarAmount);
  EventBroker::UseSpecialCar.Unsubscribe(this, &SpecialCarManager::UseSpecialCar);
  EventBroker::AddSpecialCar.Unsubscribe(this, &SpecialCarManager::AddSpecialCar);
}

void SpecialCarManager::Load(SpecialCarType type, Stock& stock) {
  DataManager* data = DataManager::Find("SpecialCarManager");
  // Reset first, so that nothing from an earlier read remains when no DataManager is found.
  stock = Stock();
  if (data == nullptr) return;
  engine::SaveStatus status = engine::SaveStatus::Missing;
  Ulvren::KeyValueDataResponse<int> loaded = data->LoadSpecialCarWithID(ReturnKeyOfType(type), &status);
  stock.count = loaded.success ? loaded.value : 0;
  // A missing key is not unreadable: it counts as 0 and may be written. Adding 3 to a car never
  // stored therefore saves 3.
  stock.unreadable = status == engine::SaveStatus::WrongType || status == engine::SaveStatus::Unreadable;
}

// Reads the save file and not the Stock member. A missing count is reported and answered with 0;
// an unreadable one is also 0, but has no report to send.
int SpecialCarManager::GetSpecialCarAmount(SpecialCarType type) {
  DataManager* data = DataManager::Find("SpecialCarManager");
  if (data == nullptr) return 0;
  Ulvren::KeyValueDataResponse<int> loaded = data->LoadSpecialCarWithID(ReturnKeyOfType(type));
  if (!loaded.success) {
    if (loaded.report) Ulvren::DebuggingFunctions::SendAnalyticsInfo(*loaded.report);
    return 0;
  }
  return loaded.value;
}

// Returns true only when the new count was saved; in every other case the stored count is left
// alone.
bool SpecialCarManager::Change(SpecialCarType type, int delta) {
  Stock* stock = StockOf(type);
  if (stock == nullptr) return false;
  // Read again each time: inside a change set of the save file the count may be staged, and an
  // undone set puts the stored one back.
  Load(type, *stock);
  if (stock->unreadable) {
    engine::Log::Error("{}: the stored {} count cannot be read; the change by {} is refused", DataManager::saveLoadError,
                       ReturnKeyOfType(type), delta);
    return false;
  }
  // The sum is formed in 64 bits because int overflow is undefined. With a count of 2147483647 and
  // a delta of 1, next is 2147483648, which exceeds the int range and is refused.
  const int64_t next = static_cast<int64_t>(stock->count) + delta;
  if (next > std::numeric_limits<int>::max() || next < std::numeric_limits<int>::min()) {
    engine::Log::Error("SpecialCarManager: changing {} by {} leaves the range of the count; refused", stock->count, delta);
    return false;
  }
  DataManager* data = DataManager::Find("SpecialCarManager");
  // Without a DataManager the Load above left an empty stock, so stopping here keeps a count based
  // on it from being used.
  if (data == nullptr) return false;
  if (!data->SaveSpecialCarWithID(static_cast<int>(next), ReturnKeyOfType(type)).success) return false;
  stock->count = static_cast<int>(next);
  return true;
}

void SpecialCarManager::UseSpecialCar(SpecialCarType type) {
  // A change that was refused or not saved must not be reported as a use.
  if (!Change(type, -1)) return;
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  // The use is already saved at this point; a missing hub costs only the report.
  if (analytics == nullptr) {
    engine::Log::Warning("SpecialCarManager: no analytics hub; the use of {} is not reported", ReturnKeyOfType(type));
    return;
  }
  // Dereferencing is sound because Change has already refused any type outside the four that
  // ResourceOf maps.
  analytics->SendResourceEvent(false, *ResourceOf(type), 1, "UsedPowerupInGame");
}

// The result of Change is dropped, so a sender on the bus does not learn whether the cars were
// added.
void SpecialCarManager::AddSpecialCar(int amount, SpecialCarType type) { Change(type, amount); }
