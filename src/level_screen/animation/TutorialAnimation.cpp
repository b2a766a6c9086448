/*
 * Reports the effect's end to a running level, plays the click and releases its own object last,
 * as nothing may follow that.
 */
#include "level_screen/animation/TutorialAnimation.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

void TutorialAnimation::SkipTutorialAnimation() {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kEffect);
  EventBroker::CallPlaySound("CLICK-2");
  engine().assets().ReleaseInstance(&gameObject());
}
