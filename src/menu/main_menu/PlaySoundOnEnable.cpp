/*
 * Starts and stops a named sound through the event bus; an empty name raises neither.
 */
#include "menu/main_menu/PlaySoundOnEnable.h"

#include "foundation/events/EventBroker.h"

void PlaySoundOnEnable::OnEnable() {
  if (!soundName.empty()) EventBroker::CallPlaySound(soundName);
}

void PlaySoundOnEnable::OnDisable() {
  if (!soundName.empty()) EventBroker::CallStopSound(soundName);
}
