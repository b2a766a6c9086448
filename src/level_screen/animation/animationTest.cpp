/*
 * Logs the character's initial skin, then uses one name for both the skin and the looping
 * animation.
 */
#include "level_screen/animation/animationTest.h"

#include "engine/core/Log.h"

void animationTest::PlayAnimation() {
  engine::SkeletonAnimation* c = character.Get();
  if (c == nullptr) return;
  engine::Log::Info("{}", c->initialSkinName());
  c->SetSkin(animationName);
  c->SetAnimation(0, animationName, true);
}
