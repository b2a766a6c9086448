#pragma once
// The smoke over a wrecked car: it starts when the level intro ends (OnAllAnimationsEnd) in the
// first of its colours, and each colour run beside the wreck takes one colour away, thinning the
// smoke; when one colour is left the smoke stops and the cloud shows. Further runs change nothing.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/ParticleSystem.h"

#include <vector>

class NearbyDestruction;

class WreckedSmoke : public engine::Component {
 public:
  static constexpr float kThickSmoke = 3.0f;  // particles a second with three colours or more left
  static constexpr float kThinSmoke = 2.0f;   // with two left

  engine::Handle<NearbyDestruction> nearbyDestructionScript;  // the object's own unless set
  engine::Handle<engine::ParticleSystem> smokeParticle;
  std::vector<engine::Color> smokeColors;  // current first
  engine::ObjectHandle cloud;

  // Handler of OnAllAnimationsEnd.
  void StartSmoke();
  // One firing of the NearbyDestruction.
  void ChangeSmokeLevel();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int connection_ = 0;
};
