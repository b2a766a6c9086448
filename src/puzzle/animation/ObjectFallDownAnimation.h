#pragma once
// Drops a car or an obstacle into its cell during the level intro. The intro makes the object
// invisible and later raises StartObjectFallDownAnimation with its object's id; only the component
// on that object acts: it reveals the object, grows it from nothing while it falls one unit into
// place, squashes it on landing and lets it spring back. With a drop length L the whole drop takes
// 1.25 L.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"
#include "engine/rendering/SpriteRenderer.h"

class ObjectFallDownAnimation : public engine::Component {
 public:
  // The renderer switched on when the drop starts (a car's tarp); none: the object's own sprite
  // is tinted opaque white instead.
  engine::Handle<engine::SpriteRenderer> spriteRendrer;
  float animationTime = 0;  // the last drop length given

  // Handler of StartObjectFallDownAnimation.
  void SetAnimation(const bus::SceneObject& gameObject, int instanceID, float animationTime);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine AnimationRunner(float animationTime);
};
