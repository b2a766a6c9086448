#pragma once
// The golden reserve's pickup: collected, it makes way at once for the golden-reserve button and
// its unlock panel, and no golden-reserve popup opens by itself for the rest of the run.
//
// One per menu scene (instance()); a second one destroys its own object.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class goldenReserveUnlockable : public engine::Component {
 public:
  static goldenReserveUnlockable* instance() { return instance_.Get(); }

  engine::ObjectHandle buttonGoldenReserveIcon, shine, goldenReserveUnlockSpinPanel, target;

  void GetCollected();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<goldenReserveUnlockable> instance_;
};
