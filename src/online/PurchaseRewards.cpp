/*
 * Turns the rewards of a bought bundle into requests to the owners of cars, hearts and coins. Each
 * reward kind is looked up in a fixed table that gives its payout, its car and the resource to
 * report, and the amount is clamped before it is granted. The bundle overload wraps the
 * single-reward one in a save-file batch and leaves at the first refusal, before Commit. Analytics
 * reports hang on the save file's on-disk callback, so they follow the data rather than the
 * request.
 */
#include "online/PurchaseRewards.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace PurchaseRewards {

namespace {

using T = Ulvren::BundleRewardType;
using R = AnalyticsEventManager::ResourceType;
using Car = Ulvren::SpecialCarType;

constexpr std::array kTable{
    Row{T::None, Payout::Nothing, std::nullopt, std::nullopt},
    Row{T::Joker, Payout::SpecialCar, Car::Joker, R::joker},
    Row{T::Clown, Payout::SpecialCar, Car::Clown, R::clown},
    Row{T::Police, Payout::SpecialCar, Car::Police, R::police},
    Row{T::TowTruck, Payout::SpecialCar, Car::TowTruck, R::towTruck},
    Row{T::InfiniteEnergy, Payout::InfiniteEnergyMinutes, std::nullopt, std::nullopt},
    Row{T::Coin, Payout::Coins, std::nullopt, R::coin},
};

constexpr double kIntMax = std::numeric_limits<int>::max();
// The raiser refuses a scaled amount of 2^31 or more; this is the largest float below it.
constexpr float kLargestScaledCoins = 2147483520.0f;

int CoinModifier() {
  GameSceneManager* scene = GameSceneManager::Instance();
  return scene != nullptr ? scene->gameData.coinModifier : 1;
}

void Report(const Row& row, double amount) {
  if (!row.resource) return;
  if (AnalyticsEventManager* analytics = AnalyticsEventManager::Instance())
    analytics->SendResourceEvent(true, *row.resource, static_cast<float>(amount), "Purchase");
}

}  // namespace

std::span<const Row> Table() { return kTable; }

const Row* RowOf(Ulvren::BundleRewardType type) {
  for (const Row& row : kTable)
    if (row.type == type) return &row;
  return nullptr;
}

double Clamp(double amount, double largest) {
  // NaN needs its own test because every ordered comparison with it is false. Clamp(1e30, 100)
  // gives 100, Clamp(-5, 100) gives 0, and a limit of 0 or less gives 0.
  if (std::isnan(amount) || amount <= 0 || largest <= 0) return 0;
  return amount < largest ? amount : largest;
}

float LargestBaseCoins(int coinModifier) {
  if (coinModifier <= 0) return 0;
  const float modifier = static_cast<float>(coinModifier);
  // Narrowing the quotient to float can round it up, so the loop below steps down one float at a
  // time until the product fits. With a modifier of 2 the quotient is 1073741760, which doubles to
  // exactly 2147483520, so no step is taken.
  float largest = static_cast<float>(static_cast<double>(kLargestScaledCoins) / coinModifier);
  while (largest > 0 && modifier * largest > kLargestScaledCoins) largest = std::nextafter(largest, 0.0f);
  return largest;
}

int CarsToGrant(Ulvren::SpecialCarType car, double amount) {
  const int stock = EventBroker::CallGetSpecialCar(car);
  const int bonus = stock == -1 ? 1 : 0;
  // Worked out in double, where the int limits are exact and the subtraction cannot overflow. With
  // a stock of 10 the room is 2147483637.
  const double room = kIntMax - static_cast<double>(stock) - bonus;
  return static_cast<int>(Clamp(amount, room));
}

bool GrantCars(Ulvren::SpecialCarType car, int cars) {
  if (!EventBroker::GetSpecialCar.HasSubscribers() || !EventBroker::AddSpecialCar.HasSubscribers()) {
    engine::Log::Error("purchase: no owner of the special cars to pay {} {} into", cars, Ulvren::EnumToText(car));
    return false;
  }
  const int before = EventBroker::CallGetSpecialCar(car);
  // A locked car stands at -1, so one extra is needed to bring it to 0 first: paying 3 adds 4 and
  // the count goes from -1 to 3. The sum is 64-bit so that it cannot wrap.
  const int64_t wanted = static_cast<int64_t>(cars) + (before == -1 ? 1 : 0);
  if (wanted == 0) return true;
  if (wanted > std::numeric_limits<int>::max()) return false;
  const int added = static_cast<int>(wanted);
  EventBroker::CallAddSpecialCar(added, car);
  // The owner answers nothing: what it holds afterwards tells whether it took the cars.
  return static_cast<int64_t>(EventBroker::CallGetSpecialCar(car)) == static_cast<int64_t>(before) + added;
}

bool Pay(const Ulvren::BundleReward& reward) {
  const Row* row = RowOf(reward.type);
  if (row == nullptr) {
    engine::Log::Warning("purchase: a reward of an unknown kind ({}) pays nothing", static_cast<int>(reward.type));
    // Answering true lets the rest of the bundle still be paid; false would make the whole bundle
    // fail.
    return true;
  }
  engine::SaveFile& save = engine::Storage::Save();
  switch (row->payout) {
    case Payout::Nothing:
      return true;
    case Payout::SpecialCar: {
      const int cars = CarsToGrant(*row->car, reward.amount);
      if (!GrantCars(*row->car, cars)) return false;
      // Row points into the constant table, so the pointer stays valid however late the callback
      // runs.
      save.WhenOnDisk([row, cars] { Report(*row, cars); });
      return true;
    }
    case Payout::InfiniteEnergyMinutes: {
      const int minutes = static_cast<int>(Clamp(reward.amount, kIntMax));
      if (minutes > 0 && !EventBroker::AddInfiniteEnergy.HasSubscribers()) {
        engine::Log::Error("purchase: no owner of the hearts to pay {} minutes of infinite hearts into", minutes);
        return false;
      }
      EventBroker::CallAddInfiniteEnergy(minutes);
      return true;
    }
    case Payout::Coins: {
      // The limit is applied in double before the narrowing to float, and it depends on the
      // scene's current modifier, which is read anew for each payout.
      const float coins = static_cast<float>(Clamp(reward.amount, LargestBaseCoins(CoinModifier())));
      if (coins <= 0) return true;
      if (!EventBroker::CallAddCoinRequest(coins).success) return false;
      // The balance shows at once; the report goes out once the coins are on disk.
      save.AfterCommit([] { EventBroker::CallDisplayCoin(); });
      save.WhenOnDisk([row, coins] { Report(*row, coins); });
      return true;
    }
  }
  return true;
}

bool Pay(const Ulvren::BundleData& bundle) {
  engine::SaveFile::Batch batch(engine::Storage::Save());
  // Rewards staged before a refusal do not land, since the early return skips Commit.
  for (const Ulvren::BundleReward& reward : bundle.rewards)
    if (!Pay(reward)) return false;
  if (bundle.additionalReward.type != Ulvren::BundleRewardType::None && !Pay(bundle.additionalReward)) return false;
  return batch.Commit();
}

}  // namespace PurchaseRewards

