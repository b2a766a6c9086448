#pragma once
// An obstacle that breaks when cars of a colour run stand next to it (cones, barriers and the
// like).
//
// While enabled and not yet placed it listens to OnSetDefaultValuesOnLoad; it takes the next raise
// without looking at the id, writes itself into its cell's obstacle slot, takes its direction and
// sorting order and stops listening. Its stages and breaking come with the obstacles' behaviour.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"

#include <string>

class DynamicObstacle : public engine::Component, public IObstacle {
 public:
  BoardDirection Direction = BoardDirection::Down;
  engine::Vec2Int obstaclePositionInArray;
  // The colour whose runs break it; None for an obstacle that waits for no colour.
  Ulvren::CarColor targetColor = Ulvren::CarColor::None;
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
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  bool placed_ = false;
};
