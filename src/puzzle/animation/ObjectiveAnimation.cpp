/*
 * Plays the swell as two chained tweens, started by a broadcast that the component hears from
 * Start until OnDestroy. PlayAnimation notes the renderer's order and layer before raising them;
 * when the first tween ends, its callback starts the second and puts both values back.
 */
#include "puzzle/animation/ObjectiveAnimation.h"

#include "foundation/events/EventBroker.h"

#include "engine/time/Tweens.h"

#include <string>

void ObjectiveAnimation::Start() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::ShowObjectiveAnimation.Subscribe(this, &ObjectiveAnimation::PlayAnimation);
}

void ObjectiveAnimation::OnDestroy() {
  EventBroker::ShowObjectiveAnimation.Unsubscribe(this, &ObjectiveAnimation::PlayAnimation);
}

void ObjectiveAnimation::PlayAnimation(int instanceId, float animationTime) {
  if (instanceId != gameObject().GetInstanceID()) return;
  // Each tween gets half the time: 1.0 means 0.5 up and 0.5 down.
  const float half = animationTime / 2.0f;
  engine::SpriteRenderer* picture = spriteRenderer.Get();
  const int order = picture ? picture->sortingOrder() : 0;
  const std::string layer = picture ? picture->sortingLayerName() : std::string();
  if (engine::Animator* animator = objectiveAnimator.Get()) {
    animator->Play("Start");
    if (picture != nullptr) {
      picture->SetSortingOrder(500);
      picture->SetSortingLayerName("Obstacles");
    }
  }
  // The callback captures handles and copied values instead of this, so it can run after the piece
  // is destroyed; each step then finds null and is skipped.
  engine::ObjectHandle piece = gameObject().handle();
  engine::Handle<engine::SpriteRenderer> renderer = spriteRenderer;
  engine::Tweens::Scale(gameObject(), engine::Vec3(1.5f, 1.5f, 1.5f), half).OnComplete([piece, renderer, order, layer, half] {
    if (engine::Object* object = piece.Get()) engine::Tweens::Scale(*object, engine::Vec3::one(), half);
    if (engine::SpriteRenderer* restored = renderer.Get()) {
      restored->SetSortingOrder(order);
      restored->SetSortingLayerName(layer);
    }
  });
}
