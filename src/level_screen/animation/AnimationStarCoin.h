#pragma once
// A star of the win panel that asks for its coin count-up a moment after it shows.

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

class AnimationStarCoin : public engine::Component {
 public:
  int numberOfStar = 1;
  float WaitTimeForPlayCoinAnimation = 0;

  // Only while the object is itself marked shown.
  void ForScoreCoinEvent();

 protected:
  void OnEnable() override;

 private:
  engine::Routine Wait();
};
