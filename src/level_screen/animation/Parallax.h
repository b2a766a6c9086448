#pragma once
// A background that drifts with the phone's turning: every frame it moves against the
// gyroscope's rotation rate, so turning the phone and turning it back returns it.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class Parallax : public engine::Component {
 public:
  float parallaxEffect = 1;
  engine::ObjectHandle backgroundTransform;

 protected:
  void Start() override;
  void Update() override;
};
