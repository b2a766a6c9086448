#pragma once
// The four special-car buttons of the level screen and their one selection. A press calls, in this
// order, UseSpecialCar, ButtonType and ShowCancelIcon with the button's name ("Joker", "Clown",
// "Police", "TowTruck") and its cancel icon (Press does the three): the first press puts the car in
// the level's reward slot, keeping a reward car the garage gave in lastReward, and shows it as the
// next car; a second press on the same button cancels and gives the slot back. A car the player
// has none of (and that is not free in the level) opens the buy panel instead, paid in coins at
// the configured price for the configured quantity. The stock loses one car only when the car
// enters the board (ResetBtns, on ResetSpecialCarBtn); a car free in the level counts a free use
// instead. Presses outside the level's wait states do nothing.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

class SpecialCarButtonStateManager;

class SpecialCarButton : public engine::Component {
 public:
  static constexpr Ulvren::SpecialCarType kNone{};

  Ulvren::SpecialCarType selectedBTN = kNone;      // the car chosen; none when none
  Ulvren::SpecialCarType lastSelectedBTN = kNone;  // the car whose cancel icon shows
  engine::ObjectHandle lastCancelIcon;             // empty when no car is selected
  Ulvren::SpecialCarType buyPanelCar = kNone;      // the car the buy panel offers

  // Template keys of the four cars.
  std::string rainbowCar, clownCar, policeCar, towTruck;
  // The four buttons' looks, by car.
  engine::Handle<SpecialCarButtonStateManager> rainbowCarState, clownCarState, policeCarState, towTruckState;

  // A press of the named button: the three operations below in their order.
  void Press(const std::string& name, const engine::ObjectHandle& cancelIcon);
  void UseSpecialCar(const std::string& SpecialCarPath);
  void ButtonType(const std::string& name);
  void ShowCancelIcon(const engine::ObjectHandle& cancelIcon);
  // The selected car entered the board (or the level took the selection back).
  void ResetBtns();
  // The buy panel's buy button.
  void buySpecialCarBtn();

  std::string Describe() const override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool InWaitState() const;
  engine::Handle<SpecialCarButtonStateManager> StateOf(Ulvren::SpecialCarType type) const;
  bool listening_ = false;
};
