#pragma once
// An obstacle that never breaks (a garden bed, a wall): it keeps its cell for the whole level.
// It takes the first OnSetDefaultValuesOnLoad after it is created, without looking at the id,
// writes itself into its cell's obstacle slot and stops listening.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class SolidObstacle : public engine::Component, public IObstacle {
 public:
  BoardDirection Direction = BoardDirection::Down;
  engine::Vec2Int obstaclePositionInArray;
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;

  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

 protected:
  void Awake() override;
  void OnDestroy() override;
};
