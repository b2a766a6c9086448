/*
 * Runs two paths on one object: a timer chain, where each attack schedules the next, and a broker
 * event that counts hits down to the clearing sequence. Start opens both, and the last hit closes
 * both before the object is destroyed. listening_ records whether the subscription is still held,
 * so clearing and OnDestroy between them drop it only once.
 */
#include "puzzle/objectives/AccidentScript.h"

#include "puzzle/objectives/ReactionMarker.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

void AccidentScript::Awake() {
  if (!accidentAnimator.IsValid()) accidentAnimator = engine::MakeHandle(GetComponent<engine::Animator>());
}

void AccidentScript::Start() {
  EventBroker::OnChangeAccidentLevel.Subscribe(this, &AccidentScript::ChangeAccidentLevel);
  listening_ = true;
  ScheduleAttack();
}

void AccidentScript::OnDestroy() {
  if (listening_) EventBroker::OnChangeAccidentLevel.Unsubscribe(this, &AccidentScript::ChangeAccidentLevel);
  listening_ = false;
}

void AccidentScript::ScheduleAttack() {
  // A whole number of seconds from 4 to 9.
  const int wait = Rng().Range(4, 10);
  Invoke("Attack", static_cast<float>(wait), [this] { Attack(); });
}

void AccidentScript::Attack() {
  // A missing animator skips only the animation; the next attack is still scheduled.
  if (engine::Animator* animator = accidentAnimator.Get()) animator->SetTrigger("Attack");
  ScheduleAttack();
}

void AccidentScript::ChangeAccidentLevel(int AccidentIndex) {
  if (AccidentIndex != gameObject().GetInstanceID()) return;
  --accidentLevel;
  // At level 2 the first hit leaves 1 and returns; the second reaches 0 and clears.
  if (accidentLevel >= 1) return;
  // Unsubscribe now: the object goes at the end of the frame and must not be hit twice.
  if (listening_) EventBroker::OnChangeAccidentLevel.Unsubscribe(this, &AccidentScript::ChangeAccidentLevel);
  listening_ = false;
  // After Start, only a running Attack schedules another, so dropping the pending call ends the
  // chain.
  CancelInvoke("Attack");

  engine::Engine& eng = engine();
  // An unset or vanished point falls back to the accident's own position.
  auto placeOf = [this](const engine::ObjectHandle& point) {
    const engine::Object* at = point.Get();
    return at ? at->transform().position() : transform().position();
  };
  engine::Object& right = ReactionMarker::Make(eng, placeOf(rightReactionPoint), kMarkerSeconds);
  engine::Object& left = ReactionMarker::Make(eng, placeOf(leftReactionPoint), kMarkerSeconds);
  const engine::Vec3 position = transform().position();
  EventBroker::CallMoveObjectAnimation(position, Ulvren::LevelData::Objective::Accident, 1);
  EventBroker::CallShowScoreNumberAtLocation(kClearedScore, position, engine::Color::white());
  for (engine::Object* place : {&right, &left})
    EventBroker::CallOnShowReactionsAtLocation(place->handle(), Ulvren::EmojiType::Satisfied, engine::Color::white(),
                                               Ulvren::EmojiBackgroundType::CircularSpeechBubble);
  eng.Destroy(&gameObject());
}
