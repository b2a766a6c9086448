/*
 * Sends up to two configured keys to the analytics manager on enable; the onboarding step goes out
 * both as a design event and as a tracked event.
 */
#include "online/AttributionEventOnEnable.h"

#include "online/AnalyticsEventManager.h"

void AttributionEventOnEnable::OnEnable() {
  AnalyticsEventManager* analytics = AnalyticsEventManager::Instance();
  if (!analytics) return;
  if (!eventKey.empty()) analytics->TrackEvent(eventKey);
  if (!onboardingEvent.empty()) {
    analytics->SendDesignEvent("newonboarding", "puzzle", onboardingEvent);
    analytics->TrackEvent(onboardingEvent);
  }
}
