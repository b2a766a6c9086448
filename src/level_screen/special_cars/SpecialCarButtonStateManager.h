#pragma once
// The look of one special-car button: its state (Normal, Locked, Free, Hidden, Selected) and its
// stock. It listens to SetSpecialCarButtonState and SetSpecialCarAmount from its creation until it
// is destroyed and ignores what is meant for another car.
//
// A refresh of the stock (SetSpecialCarAmount) brings a selected button back to the state it had
// before the selection; in any other state the button keeps its state and its look, so a free car
// stays drawn as free. Uses of a free car are counted by the selection when a car is placed
// (CountFreeUse), never by a refresh or a cancel.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

class SpecialCarButtonStateManager : public engine::Component {
 public:
  Ulvren::SpecialCarType specialCarType = Ulvren::SpecialCarType::Joker;
  Ulvren::SpecialCarState specialCarState = Ulvren::SpecialCarState::Normal;
  Ulvren::SpecialCarState lastState = Ulvren::SpecialCarState::Normal;
  int freeUses = 0;

  // ---- widgets
  engine::ObjectHandle button;  // the whole button, hidden in the Hidden state
  engine::ObjectHandle cancelIcon, specialCarLock, freeSign, plusSign;
  engine::Handle<engine::Text> number;

  // Draws the button in `state` (another car's call is ignored).
  void SetState(Ulvren::SpecialCarType type, Ulvren::SpecialCarState state);
  // Shows the stock: the number, or "+" with the plus sign at 0 or below.
  void SetSpecialCarAmount(Ulvren::SpecialCarType type, int amount);
  // One placed free car. When the level's free uses are spent the car stops being free: it turns
  // Normal when the level was rated before or the player has cars of it, else the level screen
  // unlocks it (UnlockSpecialCarInGame).
  void CountFreeUse();

  std::string Describe() const override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Draw(Ulvren::SpecialCarState state);
};
