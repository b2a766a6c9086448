#pragma once
// The daily wheel's pickup: a picture on the menu until the wheel unlocks. Collected, it grows a
// little, then flies to the wheel button while it grows and shrinks, and on arrival shows the
// wheel's button and panel, readies the wheel and goes.
//
// One per menu scene (instance()); a second one destroys its own object.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class DailySpinUnlockable : public engine::Component {
 public:
  static DailySpinUnlockable* instance() { return instance_.Get(); }

  engine::ObjectHandle buttonDialySpin, DialySpinPanel, target;
  float animationTime = 1.4f;

  void GetCollected();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Arrived();
  static inline engine::Handle<DailySpinUnlockable> instance_;
  bool collected_ = false;
};
