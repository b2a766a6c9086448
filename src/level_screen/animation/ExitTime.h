#pragma once
// Ends its object a set time after it starts.

#include "engine/core/Component.h"

class ExitTime : public engine::Component {
 public:
  float time = 1;

 protected:
  void Start() override;
};
