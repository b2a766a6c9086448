#pragma once
// Turns its object continuously: `_speed` degrees per second about each of its own axes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class AutoRotate : public engine::Component {
 public:
  engine::Vec3 _speed{0, 0, 0};

 protected:
  void Update() override;
};
