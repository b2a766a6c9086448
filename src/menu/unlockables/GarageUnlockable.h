#pragma once
// The garage's pickup: a ray over the locked garage, removed with its pickup when the garage
// opens.
//
// One per menu scene (instance()); a second one destroys its own object.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class GarageUnlockable : public engine::Component {
 public:
  static GarageUnlockable* instance() { return instance_.Get(); }

  engine::ObjectHandle ray;

  void GetDestroyed();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<GarageUnlockable> instance_;
};
