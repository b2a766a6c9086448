#pragma once
// A missile on the board. A run next to it arms it once (the first firing of its
// NearbyDestruction); when the last missile of the level is armed, the controller launches them
// all, one after another, and each one takes off: its obstacle goes with its end effect, and its
// picture and trail are drawn above the whole board ("UI", order 500) on the way out.
//
// A missile joins MissileController::instance() when it is made; the controller must exist
// before it.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/SpriteRenderer.h"
#include "engine/rendering/TrailRenderer.h"

class DynamicObstacle;
class NearbyDestruction;

class Missile : public engine::Component {
 public:
  static constexpr int kFlightSortingOrder = 500;
  static inline const char* kFlightLayer = "UI";

  // The object's own components unless set.
  engine::Handle<NearbyDestruction> nearbyDestructionScript;
  engine::Handle<DynamicObstacle> dynamicObstacleScript;
  engine::Handle<engine::SpriteRenderer> missileSpriteRenderer;
  engine::Handle<engine::TrailRenderer> missiletrailRenderer;

  // Arms the missile: counts it with the controller and stops listening, so it is armed once.
  void RemoveMissileFromTheList();
  // Leaves the board.
  void TakeOff();

  bool armed() const { return armed_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Disconnect();
  int connection_ = 0;
  bool armed_ = false;
};
