#pragma once
// Something lying flat on the road of a cell, under the cars: grass, snow, a helipad, a piece of
// sheep road or railway.
//
// A new one takes the next OnSetDefaultValuesOnLoad without looking at the id, writes itself into
// its cell's flatObject, takes its sorting order and stops listening. The kinds override the
// placement to add their own set-up.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class BaseFlatObject : public engine::Component {
 public:
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;
  engine::Vec2Int positionInArray;

  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);
  virtual void SetLayerToTutorial();
  virtual void SetLayerToNormal();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
