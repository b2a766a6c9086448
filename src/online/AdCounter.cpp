/*
 * Limits rewarded views for each placement with a count and a lock date kept in the save. CountAd
 * raises the count and, once the allowance is reached, resets it and sets the lock; Check tells
 * whether the placement is open and clears a lock that no longer holds. Allowances are read from
 * the scene's game data at each call.
 */
#include "online/AdCounter.h"

#include "foundation/data/GameData.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/time/Clock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Each row ties a name to its two save keys and its allowance field. Renaming a key would leave
// the values players have already stored unread.
constexpr std::array kPlacements{
    AdCounter::Placement{"energy", "AdCounterHeart", "HeartAdTime", &GameData::energyAdAmount},
    AdCounter::Placement{"police", "AdCounterPolice", "PoliceAdTime", &GameData::policeAdAmount},
    AdCounter::Placement{"move-after-lose", "AdCounterLoseLevel", "LoselevelAdTime", &GameData::loseLevelAdAmount},
    AdCounter::Placement{"move-before-start", "AdCounterLoadLevel", "LoadLevelAdTime", &GameData::loadLevelAdAmount},
};

engine::SaveFile& Save() { return engine::Storage::Save(); }

void Saved(bool ok) {
  if (!ok) engine::Log::Error("data save/load error");
}

}  // namespace

std::span<const AdCounter::Placement> AdCounter::Placements() { return kPlacements; }

const AdCounter::Placement* AdCounter::Of(std::string_view name) {
  for (const Placement& p : kPlacements)
    if (p.name == name) return &p;
  return nullptr;
}

AdCounter::AdCounter(std::string_view placementName)
    : placement_([placementName]() -> const Placement& {
        const Placement* p = Of(placementName);
        // An unknown name throws during initialization, so no counter exists without a placement.
        if (p == nullptr) throw std::logic_error("no ad counter for " + std::string(placementName));
        return *p;
      }()) {}

void AdCounter::RemoveSelf() { engine().Destroy(this); }

int AdCounter::Allowance(const Placement& placement) {
  GameSceneManager* scene = GameSceneManager::Instance();
  // Without a scene manager the allowance is 0, which makes Check refuse.
  return scene != nullptr ? scene->gameData.*placement.allowance : 0;
}

void AdCounter::CountAd(const Placement& placement) {
  // With an allowance of 3, views 1 and 2 are stored and the third resets the count and locks. The
  // sum is 64 bits wide, so a stored maximum int cannot overflow.
  const int allowance = Allowance(placement);
  // (A stored count that is negative or unreadable counts as none.)
  const int64_t views = std::max(0, Save().GetInt(placement.countKey).valueOr(0)) + int64_t{1};
  if (views < allowance) {
    Saved(Save().SetInt(placement.countKey, static_cast<int>(views)));
    return;
  }
  Saved(Save().SetInt(placement.countKey, 0));
  Lock(placement);
}

void AdCounter::Lock(const Placement& placement) {
  // Written in UTC, as Check compares it with the UTC clock.
  Saved(Save().SetDate(placement.lockKey, engine::Clock::Get().UtcNow().AddHours(kLockHours)));
}

bool AdCounter::Check(const Placement& placement) {
  if (Allowance(placement) == 0) return false;
  // Read as text first, so that a cleared lock is told apart from one that fails to read as a date
  // and earns the warning.
  engine::SaveRead<std::string> lock = Save().GetString(placement.lockKey);
  if (lock.ok() && !lock.value.empty()) {
    engine::SaveRead<engine::DateTime> end = Save().GetDate(placement.lockKey);
    if (end.ok()) {
      const double minutesLeft = end.value.SecondsSince(engine::Clock::Get().UtcNow()) / 60.0;
      if (minutesLeft > 0) return false;
    } else {
      engine::Log::Warning("AdCounter: the lock of \"{}\" does not read as a date; it counts as none",
                           std::string(placement.name));
    }
  }
  // Reached when there is no lock, when it has run out or when it is unreadable, so a check that
  // allows an ad also writes to the save.
  Saved(Save().SetString(placement.lockKey, ""));
  return true;
}
