/*
 * Answers the bus requests for the garage balance by passing them to one CurrencyBalance. Awake
 * connects the three handlers, Start loads the stored balance, and OnDestroy disconnects the same
 * handlers. Add and Subtract both go through Change, and a display event follows only a change
 * that was saved.
 */
#include "foundation/currency/GarageCurrencyManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

using Ulvren::CurrencyRespone;

namespace {
using SubtractAmount = CurrencyRespone (GarageCurrencyManager::*)(int);
}

void GarageCurrencyManager::Awake() {
  EventBroker::GetGarageCurrencyRequest.Subscribe(this, &GarageCurrencyManager::GetCurrencyBalance);
  EventBroker::AddGarageCurrencyRequest.Subscribe(this, &GarageCurrencyManager::Add);
  // Subtract is overloaded, so the cast is needed to pick the version that takes an amount.
  EventBroker::SubtractGarageCurrencyRequest.Subscribe(this, static_cast<SubtractAmount>(&GarageCurrencyManager::Subtract));
}

void GarageCurrencyManager::OnDestroy() {
  EventBroker::GetGarageCurrencyRequest.Unsubscribe(this, &GarageCurrencyManager::GetCurrencyBalance);
  EventBroker::AddGarageCurrencyRequest.Unsubscribe(this, &GarageCurrencyManager::Add);
  EventBroker::SubtractGarageCurrencyRequest.Unsubscribe(this,
                                                         static_cast<SubtractAmount>(&GarageCurrencyManager::Subtract));
}

void GarageCurrencyManager::Start() { GetCurrencyBalance(); }

int GarageCurrencyManager::GetCurrencyBalance() { return balance_.Load(); }

CurrencyRespone GarageCurrencyManager::Add(int amount) {
  engine::Log::Info("add Garage Currency");
  CurrencyRespone saved = balance_.Change(amount);
  // The event is handed to the save's AfterCommit instead of being raised here; a refused change
  // announces nothing.
  if (saved.success) engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayGarageCurrency(); });
  return saved;
}

CurrencyRespone GarageCurrencyManager::Subtract(int amount) {
  // Compares with the balance already held, without loading it again. Spending exactly everything
  // passes: 3 held and 3 asked leaves 0.
  if (balance_.value() < amount) return CurrencyRespone(false, balance_.value(), notEnoughReport);
  // Widened before the sign is flipped, because the negative of the smallest int does not fit in
  // an int.
  CurrencyRespone saved = balance_.Change(-static_cast<int64_t>(amount));
  if (saved.success) engine::Storage::Save().AfterCommit([] { EventBroker::CallDisplayGarageCurrency(); });
  return saved;
}

CurrencyRespone GarageCurrencyManager::Subtract() { return CurrencyRespone(); }
