/*
 * Keeps a capped coin reserve directly in the save file, with no copy in memory, so each query
 * reads the stored value again. AddCoin loads the value with its read status, decides the new
 * amount and writes it back through SaveGoldenReserveValue.
 */
#include "foundation/currency/GoldenReserveManager.h"

#include "foundation/data_managers/DataManager.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <algorithm>
#include <cstdint>

bool GoldenReserveManager::IsInValidLimit() const {
  int value = GetGoldenReserveValue();
  return _LowerLimit <= value && value <= _UpperLimit;
}

int GoldenReserveManager::LoadGoldenReserveValue(engine::SaveStatus* status) const {
  // The status lets a caller tell a missing value from an unreadable one, since both come back as
  // 0.
  engine::SaveRead<int> read = engine::Storage::Save().GetInt(s_goldenReserveValue);
  if (status != nullptr) *status = read.status;
  if (read.failed())
    engine::Log::Error("{}: the stored \"{}\" cannot be read ({}); it is left as it is", DataManager::saveLoadError,
                       s_goldenReserveValue, engine::ToString(read.status));
  return read.valueOr(0);
}

bool GoldenReserveManager::SaveGoldenReserveValue(int amount) {
  if (engine::Storage::Save().SetInt(s_goldenReserveValue, amount)) return true;
  engine::Log::Error("{}: \"{}\" could not be saved", DataManager::saveLoadError, s_goldenReserveValue);
  return false;
}

bool GoldenReserveManager::AddCoin(int coinAmount) {
  engine::SaveStatus status = engine::SaveStatus::Missing;
  const int value = LoadGoldenReserveValue(&status);
  // This must come before any write, the emptying below included, or the 0 read in place of an
  // unreadable value would replace what is stored. A missing value passes and counts as 0.
  if (status == engine::SaveStatus::WrongType || status == engine::SaveStatus::Unreadable) {
    engine::Log::Error("GoldenReserveManager: the reserve cannot be read; adding {} is refused", coinAmount);
    return false;
  }
  if (coinAmount < 0) return SaveGoldenReserveValue(0);
  if (value == _UpperLimit) return true;
  // The sum is made in 64 bits so it cannot overflow before the cap applies. With a limit of 90,
  // 85 plus 10 stores 90.
  const int64_t filled = std::min<int64_t>(_UpperLimit, static_cast<int64_t>(value) + coinAmount);
  return SaveGoldenReserveValue(static_cast<int>(filled));
}
