#pragma once
// Operations that buttons of both scenes are bound to: toggles of screens, sounds, moves through
// the added-moves animation, special cars, a heart, and the level's turn states and effects.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

class AnimationOnEverywhere;

class ButtonFunctions : public engine::Component {
 public:
  // Shows the object when it is hidden in the hierarchy, hides it when it is shown.
  void EnableDisable(engine::Object& screen);
  // A shown component's screen closes through its closing animation; a hidden one is shown.
  void EnableDisable(AnimationOnEverywhere& screen);
  void PlaySound(const std::string& name);
  // Moves granted through the added-moves animation.
  void AddToMoves(int amount);
  void GetJoker(int amount);
  void GetClown(int amount);
  void GetPolice(int amount);
  void GetTowTruck(int amount);
  void SubtractEnergyRequest();
  void GoToWaitForInputState();
  void GoToVFXState();
  void AddToVfx(const std::string& id);
};
