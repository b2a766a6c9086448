/*
 * Draws one car button from events and ends a car's free period. Both handlers drop events for
 * other cars, then SetState redraws and shifts the old state into lastState. A stock refresh
 * relies on that one step of history to take a selected button back to its earlier look.
 * CountFreeUse runs apart from the events: it changes the level's mask of free cars, then sends an
 * event that decides the button's next state.
 */
#include "level_screen/special_cars/SpecialCarButtonStateManager.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/core/Object.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

using Ulvren::SpecialCarState;
using Ulvren::SpecialCarType;

namespace {

// An empty or dead handle is skipped, so a button may lack some of its widgets.
void Show(const engine::ObjectHandle& object, bool shown) {
  if (engine::Object* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void SpecialCarButtonStateManager::Awake() {
  EventBroker::SetSpecialCarButtonState.Subscribe(this, &SpecialCarButtonStateManager::SetState);
  EventBroker::SetSpecialCarAmount.Subscribe(this, &SpecialCarButtonStateManager::SetSpecialCarAmount);
}

void SpecialCarButtonStateManager::OnDestroy() {
  EventBroker::SetSpecialCarButtonState.Unsubscribe(this, &SpecialCarButtonStateManager::SetState);
  EventBroker::SetSpecialCarAmount.Unsubscribe(this, &SpecialCarButtonStateManager::SetSpecialCarAmount);
}

// What each state shows: the cancel icon, the lock, the free sign and the stock number; Hidden
// hides the whole button, Selected leaves the lock as it is.
void SpecialCarButtonStateManager::Draw(SpecialCarState state) {
  switch (state) {
    case SpecialCarState::Normal:
      Show(cancelIcon, false);
      Show(specialCarLock, false);
      Show(freeSign, false);
      if (number.IsValid()) number->gameObject().SetActive(true);
      break;
    case SpecialCarState::Locked:
      Show(cancelIcon, false);
      Show(specialCarLock, true);
      Show(freeSign, false);
      if (number.IsValid()) number->gameObject().SetActive(false);
      break;
    case SpecialCarState::Free:
      Show(cancelIcon, false);
      Show(specialCarLock, false);
      Show(freeSign, true);
      if (number.IsValid()) number->gameObject().SetActive(false);
      break;
    case SpecialCarState::Hidden:
      Show(button, false);
      Show(specialCarLock, false);
      break;
    case SpecialCarState::Selected:
      Show(cancelIcon, true);
      Show(freeSign, false);
      if (number.IsValid()) number->gameObject().SetActive(false);
      break;
  }
}

// The state is stored even when it equals the current one. Selecting twice therefore leaves
// Selected in lastState as well, and SetSpecialCarAmount then has no earlier state to return to.
void SpecialCarButtonStateManager::SetState(SpecialCarType type, SpecialCarState state) {
  if (type != specialCarType) return;
  Draw(state);
  lastState = specialCarState;
  specialCarState = state;
}

void SpecialCarButtonStateManager::SetSpecialCarAmount(SpecialCarType type, int amount) {
  if (type != specialCarType) return;
  // The text is written in every state, also while Draw keeps the number hidden, so it is up to
  // date when Normal shows it again.
  if (engine::Text* label = number.Get()) label->SetText(amount <= 0 ? "+" : engine::TextFormat::Number(amount, true));
  Show(plusSign, amount <= 0);
  // Example: Free then Selected leaves lastState at Free, so a refresh draws Free again and
  // lastState becomes Selected.
  if (specialCarState == SpecialCarState::Selected && lastState != SpecialCarState::Selected) {
    const SpecialCarState before = lastState;
    SetState(specialCarType, before);
  }
}

void SpecialCarButtonStateManager::CountFreeUse() {
  LevelStateManager* level = LevelStateManager::Instance();
  // FreeSpecialCar is a bit mask; once this car's bit is cleared, further calls end here and
  // freeUses stops growing.
  if (level == nullptr || (level->FreeSpecialCar & specialCarType) != specialCarType) return;
  // With numberOfFreeMoves at 2, the first use returns here and the second goes on to end the free
  // period.
  if (++freeUses < level->numberOfFreeMoves) return;
  // The bit is cleared before the calls below, so whatever they trigger already finds the car no
  // longer free.
  level->FreeSpecialCar = level->FreeSpecialCar & ~specialCarType;
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int index = scenes != nullptr ? scenes->currentLevel : 0;
  const bool rated = EventBroker::CallReturnLevelCompilation(index) != bus::Compilation::None;
  if (rated || EventBroker::CallGetSpecialCar(specialCarType) != 0)
    EventBroker::CallSetSpecialCarButtonState(specialCarType, SpecialCarState::Normal);
  else
    EventBroker::CallUnlockSpecialCarInGame(specialCarType);
}

std::string SpecialCarButtonStateManager::Describe() const {
  return fmt::format("{} {} (before {}), free uses {}", Ulvren::EnumToText(specialCarType),
                     Ulvren::EnumToText(specialCarState), Ulvren::EnumToText(lastState), freeUses);
}
