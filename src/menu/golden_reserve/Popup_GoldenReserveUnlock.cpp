/*
 * Holds a scroll blocker from the panel's enabling to its disabling; Close ignores an inactive
 * panel, so a repeated call plays no second click.
 */
#include "menu/golden_reserve/Popup_GoldenReserveUnlock.h"

#include "foundation/events/EventBroker.h"

void Popup_GoldenReserveUnlock::OnEnable() {
  EventBroker::CallAddToScrollBlockers(gameObject().GetInstanceID());
}

void Popup_GoldenReserveUnlock::OnDisable() {
  EventBroker::CallRemoveFromScrollBlockers(gameObject().GetInstanceID());
}

void Popup_GoldenReserveUnlock::Close() {
  if (!gameObject().activeSelf()) return;
  EventBroker::CallPlaySound("CLICK-1");
  gameObject().SetActive(false);
}
