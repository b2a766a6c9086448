#pragma once
// Two components that car templates may carry beside the car; they refer to their car and do
// nothing of their own.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class CarController;

class GrassGenerator : public engine::Component {
 public:
  engine::Handle<CarController> car;
};

class Proximity : public engine::Component {
 public:
  engine::Handle<CarController> car;
};
