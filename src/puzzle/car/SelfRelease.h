#pragma once
// A short-lived board mark (a laser, a burst, a trail mark) that goes by itself after a while.

#include "engine/core/Component.h"

class SelfRelease : public engine::Component {
 public:
  float seconds = 1.0f;  // how long the mark stays

 protected:
  void Start() override;
};
