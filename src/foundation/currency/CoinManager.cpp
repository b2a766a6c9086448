/*
 * Keeps the coin balance behind the event bus and converts it when the configured coin modifier
 * changes. Awake subscribes the three request handlers and OnDestroy removes the same three. Start
 * rescales before it loads, and the rescale itself asks for the balance over the bus, so it
 * depends on Awake having subscribed. Changes go through balance_, and the display event waits for
 * the save file's commit.
 */
#include "foundation/currency/CoinManager.h"

#include "foundation/data_managers/DataManager.h"
#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <cstdint>
#include <limits>

using Ulvren::CurrencyRespone;

namespace {
using SubtractAmount = CurrencyRespone (CoinManager::*)(int);
}

void CoinManager::Awake() {
  EventBroker::GetCoinRequest.Subscribe(this, &CoinManager::GetCurrencyBalance);
  EventBroker::AddCoinRequest.Subscribe(this, &CoinManager::Add);
  // Subtract is overloaded, so the cast picks the version that takes an amount.
  EventBroker::SubtractCoinRequest.Subscribe(this, static_cast<SubtractAmount>(&CoinManager::Subtract));
}

void CoinManager::OnDestroy() {
  EventBroker::GetCoinRequest.Unsubscribe(this, &CoinManager::GetCurrencyBalance);
  EventBroker::AddCoinRequest.Unsubscribe(this, &CoinManager::Add);
  EventBroker::SubtractCoinRequest.Unsubscribe(this, static_cast<SubtractAmount>(&CoinManager::Subtract));
}

void CoinManager::Start() {
  RescaleForModifier();
  GetCurrencyBalance();
}

void CoinManager::RescaleForModifier() {
  engine::SaveFile& save = engine::Storage::Save();
  engine::SaveRead<int> stored = save.GetInt(lastCoinModifierKey);
  if (stored.failed()) {
    engine::Log::Error("{}: \"{}\" cannot be read ({}); coins are not rescaled", DataManager::saveLoadError,
                       lastCoinModifierKey, engine::ToString(stored.status));
    return;
  }
  // A missing key counts as modifier 1, so a first run with modifier 10 turns a stored 50 into
  // 500.
  const int last = stored.valueOr(1);
  GameSceneManager* scene = GameSceneManager::Instance();
  if (scene == nullptr) {
    engine::Log::Error("CoinManager: no configuration to read the coin modifier from; coins are not rescaled");
    return;
  }
  const int modifier = scene->gameData.coinModifier;
  if (modifier == last) return;
  if (modifier <= 0) {
    engine::Log::Error("CoinManager: the configured coin modifier {} is not positive; coins are not rescaled", modifier);
    return;
  }

  // This request ends in Load, which refreshes the unreadable flag tested next. The returned 0
  // alone could not tell an unreadable balance from an empty one.
  const int balance = EventBroker::CallGetCoinRequest();
  if (balance_.unreadable()) {
    engine::Log::Error("CoinManager: the coin balance cannot be read; it is not rescaled");
    return;
  }
  int scaled = balance;
  if (last > 0) {
    // Multiplied in 64 bits before dividing, to keep precision: 7 coins from modifier 2 to 3 give
    // 21 / 2 = 10. Results beyond int are clamped.
    int64_t product = static_cast<int64_t>(balance) * modifier / last;
    if (product > std::numeric_limits<int>::max()) product = std::numeric_limits<int>::max();
    if (product < std::numeric_limits<int>::min()) product = std::numeric_limits<int>::min();
    scaled = static_cast<int>(product);
  } else {
    // A last modifier that is not positive says nothing about the balance's units: keep it.
    engine::Log::Error("CoinManager: the last coin modifier {} is not positive; the balance is kept as it is", last);
  }

  // The balance is stored before the modifier, so a failure here leaves the old modifier in place
  // for the retry.
  if (scaled != balance && !balance_.Store(scaled).success) {
    engine::Log::Error("CoinManager: the rescaled balance could not be saved; the rescale is tried again next start");
    return;
  }
  if (!save.SetInt(lastCoinModifierKey, modifier)) {
    engine::Log::Error("{}: \"{}\" could not be saved; the balance goes back to {}", DataManager::saveLoadError,
                       lastCoinModifierKey, balance);
    // With the old modifier still stored, a scaled balance would be scaled a second time at the
    // next start.
    if (scaled != balance) balance_.Store(balance);
    return;
  }
  engine::Log::Info("coins rescaled from modifier {} to {}: {} -> {}", last, modifier, balance, scaled);
}

int CoinManager::GetCurrencyBalance() { return balance_.Load(); }

CurrencyRespone CoinManager::Add(int amount) {
  engine::Log::Info("add coin");
  CurrencyRespone saved = balance_.Change(amount);
  if (saved.success) engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayCoin(); });
  return saved;
}

CurrencyRespone CoinManager::Subtract(int amount) {
  // An unreadable balance counts as 0 here, so a positive amount gets this report and not the load
  // error.
  if (balance_.value() < amount) return CurrencyRespone(false, balance_.value(), notEnoughReport);
  // Widened before the sign flips, because the smallest int has no positive counterpart in int.
  CurrencyRespone saved = balance_.Change(-static_cast<int64_t>(amount));
  if (saved.success) engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayCoin(); });
  return saved;
}

CurrencyRespone CoinManager::Subtract() { return CurrencyRespone(); }
