#pragma once
// Plays one named skin and looping animation on a skeletal character.

#include "engine/animation/SkeletonAnimation.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

class animationTest : public engine::Component {
 public:
  engine::Handle<engine::SkeletonAnimation> character;
  std::string animationName;

  void PlayAnimation();
};
