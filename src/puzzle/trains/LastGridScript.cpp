/*
 * Rewards a flock's arrival by raising three events: one unit of the sheep objective, the score
 * and a satisfied reaction.
 */
#include "puzzle/trains/LastGridScript.h"

#include "foundation/data/LevelData.h"
#include "foundation/events/EventBroker.h"

void LastGridScript::Awake() {
  if (!boxCollider.IsValid()) boxCollider = engine::MakeHandle(GetComponent<engine::BoxCollider2D>());
}

void LastGridScript::TrainMovementEnd() {
  // Objective and score share this position, while the reaction is tied to the object through its
  // handle.
  const engine::Vec3 at = transform().position();
  EventBroker::CallMoveObjectAnimation(at, Ulvren::LevelData::Objective::FlockOfSheep, 1);
  EventBroker::CallShowScoreNumberAtLocation(kScore, at, engine::Color::white());
  EventBroker::CallOnShowReactionsAtLocation(gameObject().handle(), Ulvren::EmojiType::Satisfied,
                                             engine::Color::white(), Ulvren::EmojiBackgroundType::CircularSpeechBubble);
}

void LastGridScript::EnableBoxCollider() {
  // An object without a collider is left as it is.
  if (engine::BoxCollider2D* collider = boxCollider.Get()) collider->SetEnabled(true);
}
