/*
 * Pulses the scale of whichever object an event names, not of the object this component sits on.
 * The handler checks the handle and starts a static routine, which other components can run as
 * well.
 */
#include "puzzle/animation/ObjectiveAndObstractAnimation.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Tweens.h"

void ObjectiveAndObstractAnimation::OnEnable() {
  // Enabled again after a pause: one subscription only.
  EventBroker::StartobjectiveScaleAnimation.Unsubscribe(this, &ObjectiveAndObstractAnimation::StartScaleAnimation);
  EventBroker::StartobjectiveScaleAnimation.Subscribe(this, &ObjectiveAndObstractAnimation::StartScaleAnimation);
}

void ObjectiveAndObstractAnimation::OnDestroy() {
  EventBroker::StartobjectiveScaleAnimation.Unsubscribe(this, &ObjectiveAndObstractAnimation::StartScaleAnimation);
}

void ObjectiveAndObstractAnimation::StartScaleAnimation(const bus::SceneObject& Obstacle) {
  if (!Obstacle.IsValid()) return;
  StartRoutine([&] { return objectiveScaleAnimation(Obstacle); });
}

// The handle is copied into the routine and resolved before each tween, so an object destroyed
// during the first wait is simply not scaled back.
engine::Routine ObjectiveAndObstractAnimation::objectiveScaleAnimation(engine::ObjectHandle Obstacle) {
  if (engine::Object* object = Obstacle.Get()) engine::Tweens::Scale(*object, 1.2f, 0.3f);
  co_await engine::WaitForSeconds(0.3);
  if (engine::Object* object = Obstacle.Get()) engine::Tweens::Scale(*object, 1.0f, 0.3f);
  // This wait covers the return tween, so the routine lasts the full 0.6 s of the pulse.
  co_await engine::WaitForSeconds(0.3);
}
