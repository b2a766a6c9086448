#pragma once
// Counts an Ice objective when its object is destroyed: one completed objective of the level's
// first kind when that is Ice, else of the second kind when that is Ice; then shows
// `objectiveScore` points at the object and plays the objective sounds. Nothing happens once the
// level is gone. The object's clips destroy it through the clip event "DestroyObjective" (float:
// the delay in seconds).

#include "engine/animation/AnimationEventReceiver.h"

class ObjectiveDestruction : public engine::AnimationEventReceiver {
 public:
  int objectiveScore = 50;

  // Destroys the component's object after `time` seconds.
  void DestroyObjective(float time);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
