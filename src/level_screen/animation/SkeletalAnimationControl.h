#pragma once
// Switches a skeletal character's looping animation, from clip events or buttons.

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

class SkeletalAnimationControl : public engine::Component {
 public:
  engine::Handle<engine::SkeletonAnimation> character;

  void ChangeAnimationLooped(const std::string& animationName);
  // Puts the character in the named skin.
  void ChangeSkin(const std::string& skinName);
};
