#pragma once
// The short scale pulse with which an obstacle or a traffic light shows that it changed, asked for
// through StartobjectiveScaleAnimation: the given object grows to 1.2 over 0.3 s and returns to 1
// over the next 0.3 s. The scale is set outright, so an object not at 1 ends at 1; pulses of one
// object may overlap.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

class ObjectiveAndObstractAnimation : public engine::Component {
 public:
  // Handler of StartobjectiveScaleAnimation.
  void StartScaleAnimation(const bus::SceneObject& Obstacle);

  // The pulse on one object; it ends early when the object goes.
  static engine::Routine objectiveScaleAnimation(engine::ObjectHandle Obstacle);

 protected:
  void OnEnable() override;
  void OnDestroy() override;
};
