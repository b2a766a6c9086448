#pragma once
// An empty object that marks where a reaction bubble appears and takes itself away after a delay.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ReactionMarker : public engine::Component {
 public:
  // A new marker at the world `position` that destroys itself after `seconds`.
  static engine::Object& Make(engine::Engine& engine, engine::Vec3 position, float seconds);
  void DestroyAfter(float seconds);
};
