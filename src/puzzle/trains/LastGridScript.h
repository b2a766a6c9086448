#pragma once
// A hook for the end of a flock's road made in the level editor: when told, it credits the flock
// with its points and a satisfied reaction, and it can switch its collider on. Nothing in the
// game calls it by itself.

#include "engine/physics/BoxCollider2D.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class LastGridScript : public engine::Component {
 public:
  static constexpr int kScore = 1250;

  engine::Handle<engine::BoxCollider2D> boxCollider;  // the object's own unless set

  void TrainMovementEnd();
  void EnableBoxCollider();

 protected:
  void Awake() override;
};
