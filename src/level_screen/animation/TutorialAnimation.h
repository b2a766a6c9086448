#pragma once
// A tutorial animation shown in a level; its skip button ends it.

#include "engine/core/Component.h"

class TutorialAnimation : public engine::Component {
 public:
  static constexpr const char* kEffect = "TutorialAnimation";

  // Ends the animation's hold on the turn, plays "CLICK-2" and releases the animation.
  void SkipTutorialAnimation();
};
