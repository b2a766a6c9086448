/*
 * Loads, checks and saves one currency's balance through DataManager. The number itself is not
 * cached: value() asks the save file each time, and the object keeps only the currency's id and
 * the unreadable flag. Load sets that flag; Store and Change both pass Readable before they reach
 * Save.
 */
#include "foundation/currency/CurrencyBalance.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data_managers/DataManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <limits>

CurrencyBalance::CurrencyBalance(Ulvren::ICurrencyActions::CurrencyTypes type) : id_(Ulvren::EnumToText(type)) {}

int CurrencyBalance::value() const {
  return engine::Storage::Save().GetInt(DataManager::currencyPrefix + id_).valueOr(0);
}

int CurrencyBalance::Load() {
  DataManager* data = DataManager::Find(id_.c_str());
  if (data == nullptr) return 0;
  // Starts as Missing, so a load that never fills it in does not mark the balance unreadable.
  engine::SaveStatus status = engine::SaveStatus::Missing;
  Ulvren::CurrencyRespone loaded = data->LoadCurrencyWithID(id_, &status);
  // Missing is left out on purpose: a player without a stored balance must still be able to save a
  // first one.
  unreadable_ = status == engine::SaveStatus::WrongType || status == engine::SaveStatus::Unreadable;
  if (loaded.success) return loaded.balance;
  if (loaded.report) Ulvren::DebuggingFunctions::SendAnalyticsInfo(*loaded.report);
  return 0;
}

bool CurrencyBalance::Readable() {
  // Loads again only while the flag is set, so a balance that has become readable accepts changes
  // at once.
  if (unreadable_) Load();
  if (!unreadable_) return true;
  engine::Log::Error("{}: the stored {} balance cannot be read; the change is refused", DataManager::saveLoadError, id_);
  return false;
}

Ulvren::CurrencyRespone CurrencyBalance::Store(int next) {
  if (!Readable()) return Ulvren::CurrencyRespone(false, value(), DataManager::saveLoadError);
  return Save(next);
}

Ulvren::CurrencyRespone CurrencyBalance::Save(int next) {
  DataManager* data = DataManager::Find(id_.c_str());
  if (data == nullptr) return Ulvren::CurrencyRespone(false, value(), DataManager::saveLoadError);
  Ulvren::CurrencyRespone saved = data->SaveCurrencyWithID(next, id_);
  if (!saved.success) return Ulvren::CurrencyRespone(false, value(), saved.report.value_or(DataManager::saveLoadError));
  return saved;
}

Ulvren::CurrencyRespone CurrencyBalance::Change(int64_t delta) {
  // The sum is taken from a balance that was read, never from the 0 an unreadable one answers.
  if (!Readable()) return Ulvren::CurrencyRespone(false, value(), DataManager::saveLoadError);
  const int current = value();
  // Summed in 64 bits so the range test sees the true result: 2147483647 + 1 is refused and does
  // not wrap.
  int64_t sum = static_cast<int64_t>(current) + delta;
  if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
    engine::Log::Error("{}: changing the balance {} by {} leaves its range; refused", id_, value(), delta);
    return Ulvren::CurrencyRespone(false, value(), "Balance out of range");
  }
  return Save(static_cast<int>(sum));
}
