/*
 * Each enable starts a wait, after which the object's handle and star number go out on the event
 * bus. Calling ForScoreCoinEvent directly on an active object starts a further wait, and so a
 * further event.
 */
#include "level_screen/animation/AnimationStarCoin.h"

#include "foundation/events/EventBroker.h"

void AnimationStarCoin::OnEnable() { ForScoreCoinEvent(); }

void AnimationStarCoin::ForScoreCoinEvent() {
  if (!gameObject().activeSelf()) return;
  StartRoutine([this] { return Wait(); });
}

engine::Routine AnimationStarCoin::Wait() {
  co_await engine::WaitForSeconds(WaitTimeForPlayCoinAnimation);
  EventBroker::CallOnScoreCOuntUp(gameObject().handle(), numberOfStar);
}
