#pragma once
// Shows another object each time its own is shown.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class ActivateOnEnable : public engine::Component {
 public:
  engine::ObjectHandle targetObject;

 protected:
  void OnEnable() override;
};
