/*
 * Counts the armed missiles and runs the launch. Each missile raises the count through the setter,
 * which starts the routine when the count equals the list's size. The routine then brackets the
 * departures with one effect entry.
 */
#include "puzzle/obstacles/MissileController.h"

#include "puzzle/obstacles/Missile.h"
#include "puzzle/states/LevelStateManager.h"

#include "engine/core/Engine.h"

namespace {
const char* const kMissileEffect = "Missile";
}

void MissileController::Awake() {
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void MissileController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void MissileController::SetNumberOfActivatedMissiles(int value) {
  numberOfActivatedMissiles_ = value;
  // With three missiles, counts 1 and 2 return here and 3 launches.
  if (launched_ || value != static_cast<int>(missileScripts.size())) return;
  launched_ = true;
  StartRoutine([this] { return TakeOff(); });
}

engine::Routine MissileController::TakeOff() {
  co_await engine::WaitForSeconds(takeOffDellay);
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart(kMissileEffect);
  // The routine is suspended between departures, so it walks a copy: a missile joining meanwhile
  // could invalidate iterators into missileScripts.
  const std::vector<engine::Handle<Missile>> missiles = missileScripts;
  for (const engine::Handle<Missile>& missile : missiles) {
    co_await engine::WaitForSeconds(takeOffOffset);
    if (Missile* leaving = missile.Get()) leaving->TakeOff();
  }
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kMissileEffect);
}
