#pragma once
// Pops an objective piece up after the level intro's drops: the intro raises
// ShowObjectiveAnimation with the piece's object id, and only the component on that object acts.
// The piece swells to 1.5 and shrinks back over the given length; with an animator it also plays
// its "Start" state and is drawn at order 500 on "Obstacles" until the shrinking starts.

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/SpriteRenderer.h"

class ObjectiveAnimation : public engine::Component {
 public:
  engine::Handle<engine::Animator> objectiveAnimator;  // may be empty
  // The piece's renderer: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;

  // Handler of ShowObjectiveAnimation.
  void PlayAnimation(int instanceId, float animationTime);

 protected:
  void Start() override;
  void OnDestroy() override;
};
