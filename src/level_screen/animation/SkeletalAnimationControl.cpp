/*
 * Hands animation names, looped on track 0, and skin names to the character; an empty handle makes
 * both calls do nothing.
 */
#include "level_screen/animation/SkeletalAnimationControl.h"

void SkeletalAnimationControl::ChangeAnimationLooped(const std::string& animationName) {
  if (engine::SkeletonAnimation* c = character.Get()) c->SetAnimation(0, animationName, true);
}

void SkeletalAnimationControl::ChangeSkin(const std::string& skinName) {
  if (engine::SkeletonAnimation* c = character.Get()) c->SetSkin(skinName);
}
