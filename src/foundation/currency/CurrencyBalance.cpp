#include "foundation/currency/CurrencyBalance.h"

#include "foundation/common/DebuggingFunctions.h"
#include "foundation/data_managers/DataManager.h"

#include "engine/core/Log.h"

#include <limits>

CurrencyBalance::CurrencyBalance(Ulvren::ICurrencyActions::CurrencyTypes type) : id_(Ulvren::EnumToText(type)) {}

int CurrencyBalance::Load() {
  DataManager* data = DataManager::Find(id_.c_str());
  if (data == nullptr) {
    value_ = 0;
    return value_;
  }
  engine::SaveStatus status = engine::SaveStatus::Missing;
  Ulvren::CurrencyRespone loaded = data->LoadCurrencyWithID(id_, &status);
  unreadable_ = status == engine::SaveStatus::WrongType || status == engine::SaveStatus::Unreadable;
  if (loaded.success) {
    value_ = loaded.balance;
  } else {
    if (loaded.report) Ulvren::DebuggingFunctions::SendAnalyticsInfo(*loaded.report);
    value_ = 0;
  }
  return value_;
}

bool CurrencyBalance::Readable() {
  if (unreadable_) Load();
  if (!unreadable_) return true;
  engine::Log::Error("{}: the stored {} balance cannot be read; the change is refused", DataManager::saveLoadError, id_);
  return false;
}

Ulvren::CurrencyRespone CurrencyBalance::Store(int next) {
  if (!Readable()) return Ulvren::CurrencyRespone(false, value_, DataManager::saveLoadError);
  return Save(next);
}

Ulvren::CurrencyRespone CurrencyBalance::Save(int next) {
  DataManager* data = DataManager::Find(id_.c_str());
  if (data == nullptr) return Ulvren::CurrencyRespone(false, value_, DataManager::saveLoadError);
  Ulvren::CurrencyRespone saved = data->SaveCurrencyWithID(next, id_);
  if (!saved.success) return Ulvren::CurrencyRespone(false, value_, saved.report.value_or(DataManager::saveLoadError));
  value_ = next;
  return saved;
}

Ulvren::CurrencyRespone CurrencyBalance::Change(int64_t delta) {
  // The sum is taken from a balance that was read, never from the 0 an unreadable one answers.
  if (!Readable()) return Ulvren::CurrencyRespone(false, value_, DataManager::saveLoadError);
  int64_t sum = static_cast<int64_t>(value_) + delta;
  if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
    engine::Log::Error("{}: changing the balance {} by {} leaves its range; refused", id_, value_, delta);
    return Ulvren::CurrencyRespone(false, value_, "Balance out of range");
  }
  return Save(static_cast<int>(sum));
}
