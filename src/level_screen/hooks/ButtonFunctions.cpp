/*
 * Actions for buttons to call: they toggle screens, send requests over the event bus and move the
 * level between states. Nothing is returned, so a button does not learn from here whether a
 * request was met.
 */
#include "level_screen/hooks/ButtonFunctions.h"

#include "level_screen/animation/AnimationOnEverywhere.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

void ButtonFunctions::EnableDisable(engine::Object& screen) { screen.SetActive(!screen.activeInHierarchy()); }

// Closing is left to the screen's own CloseButton instead of switching the object off here;
// opening only needs the object made active.
void ButtonFunctions::EnableDisable(AnimationOnEverywhere& screen) {
  if (screen.gameObject().activeInHierarchy()) screen.CloseButton();
  else screen.gameObject().SetActive(true);
}

void ButtonFunctions::PlaySound(const std::string& name) { EventBroker::CallPlaySound(name); }

// Goes through the bus and leaves carLimit alone here, unlike AnimationFunctions::AddToMoves.
void ButtonFunctions::AddToMoves(int amount) { EventBroker::CallAddCarToCarListWithAnimation(amount); }

void ButtonFunctions::GetJoker(int amount) { EventBroker::CallAddSpecialCar(amount, Ulvren::SpecialCarType::Joker); }
void ButtonFunctions::GetClown(int amount) { EventBroker::CallAddSpecialCar(amount, Ulvren::SpecialCarType::Clown); }
void ButtonFunctions::GetPolice(int amount) { EventBroker::CallAddSpecialCar(amount, Ulvren::SpecialCarType::Police); }
void ButtonFunctions::GetTowTruck(int amount) { EventBroker::CallAddSpecialCar(amount, Ulvren::SpecialCarType::TowTruck); }

void ButtonFunctions::SubtractEnergyRequest() { EventBroker::CallSubtractEnergyRequest(); }

void ButtonFunctions::GoToWaitForInputState() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->GoToState(&level->waitForInputState, nullptr);
}

void ButtonFunctions::GoToVFXState() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->GoToState(&level->vfxState, nullptr);
}

// Each start needs a matching AnimationFunctions::RemoveFromVFX with the same id to take the entry
// out again.
void ButtonFunctions::AddToVfx(const std::string& id) {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart(id);
}
