#pragma once
// The squeeze of a pressed button.

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

class ButtonPressAnimation : public engine::Component {
 public:
  void StartpresseAnimation();

 private:
  engine::Routine Press();
};
