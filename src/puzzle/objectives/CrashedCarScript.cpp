/*
 * Takes its placement from a single load event: the handler stores the cell and direction, dresses
 * the renderer, schedules the reparenting and then drops its own subscription, so values raised
 * for later objects pass it by. listening_ tells OnDestroy whether a subscription is still left to
 * remove.
 */
#include "puzzle/objectives/CrashedCarScript.h"

#include "foundation/events/EventBroker.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

void CrashedCarScript::Awake() {
  if (!carSpriteRenderer.IsValid()) carSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &CrashedCarScript::SetDefaultValuesOnLoad);
  listening_ = true;
}

void CrashedCarScript::OnDestroy() {
  if (listening_) EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &CrashedCarScript::SetDefaultValuesOnLoad);
  listening_ = false;
}

void CrashedCarScript::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int positionInArray,
                                              int spriteOrder) {
  currentPosInArray = positionInArray;
  engine::SpriteRenderer* picture = carSpriteRenderer.Get();
  if (picture && rightToLeftSprite) picture->SetSprite(rightToLeftSprite);
  currentDirection = direction;
  if (picture) picture->SetSortingOrder(spriteOrder);
  SetDirection();
  Invoke("setCrashCarParent", kParentDelay, [this] { setCrashCarParent(); });
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &CrashedCarScript::SetDefaultValuesOnLoad);
  listening_ = false;
}

void CrashedCarScript::SetDirection() {
  engine::SpriteRenderer* picture = carSpriteRenderer.Get();
  if (picture == nullptr) return;
  // The picture faces left as drawn, so only Right needs mirroring; Top and Down leave the flip as
  // it was.
  if (currentDirection == BoardDirection::Right) picture->SetFlipX(true);
  else if (currentDirection == BoardDirection::Left) picture->SetFlipX(false);
}

void CrashedCarScript::setCrashCarParent() {
  const engine::Vec3 at = transform().position();
  // The lookup uses the car's world position when the delay ends, not the one at placement. With
  // no collider at that point the parent stays unchanged.
  engine::Handle<engine::Collider2D> found = engine::Physics2D::OverlapPoint({at.x, at.y}, accidentLayer);
  if (const engine::Collider2D* collider = found.Get()) transform().SetParent(&collider->transform(), true);
}
