#pragma once
// The endless pulse of a level button or an extra button, started when its object is shown (or
// the component switched on) and stopped when it is hidden (or the component switched off).

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

class UiAnimation : public engine::Component {
 public:
  enum class TypeOfButton : int { LevelButton = 0, ExtraButton = 1, none = 2 };
  TypeOfButton Button = TypeOfButton::none;

  void StartLevelIconVigilAnimation();
  void StartExtraButtonVigilAnimation();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine levelIconVigil();
  engine::Routine LevelExtraButtonVigilAnimation();
};
