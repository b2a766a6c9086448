/*
 * Plays the drop of one object onto the position it already has. The request is broadcast, so
 * every component of this type receives it and compares the id with its own object's before
 * acting. The match starts a routine that hides and lifts the object, reveals it, and then steps
 * through fall, squash and spring back with tweens and waits.
 */
#include "puzzle/animation/ObjectFallDownAnimation.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Tweens.h"

void ObjectFallDownAnimation::Start() {
  EventBroker::StartObjectFallDownAnimation.Add(this, &ObjectFallDownAnimation::SetAnimation);
}

void ObjectFallDownAnimation::OnDestroy() {
  EventBroker::StartObjectFallDownAnimation.Remove(this, &ObjectFallDownAnimation::SetAnimation);
}

void ObjectFallDownAnimation::SetAnimation(const bus::SceneObject&, int instanceID, float time) {
  if (instanceID != gameObject().GetInstanceID()) return;
  animationTime = time;
  StartRoutine([&] { return AnimationRunner(time); });
}

engine::Routine ObjectFallDownAnimation::AnimationRunner(float time) {
  const float half = time / 2.0f;
  // The landing point is read before the object is lifted, so the object must already stand in its
  // cell when the drop is requested.
  const engine::Vec3 landing = transform().position();
  transform().SetLocalScale(engine::Vec3::zero());
  transform().SetPosition(landing + engine::Vec3::up());
  if (engine::SpriteRenderer* reveal = spriteRendrer.Get())
    reveal->SetEnabled(true);
  else if (auto* own = GetComponent<engine::SpriteRenderer>())
    own->SetColor(engine::Color::white());

  // The routine belongs to this component and stops with its object.
  engine::Tweens::Scale(gameObject(), engine::Vec3::one(), half);
  engine::Tweens::Move(gameObject(), landing, half);
  // With a time of 0.4 the fall ends at 0.2 s, the squash runs from 0.2 to 0.3 s and is held until
  // 0.4 s, and the spring back ends at 0.5 s.
  co_await engine::WaitForSeconds(half);
  engine::Tweens::Scale(gameObject(), engine::Vec3(1.2f, 0.5f, 1.0f), half / 2.0f);
  co_await engine::WaitForSeconds(half);
  engine::Tweens::Scale(gameObject(), engine::Vec3::one(), half / 2.0f);
}
