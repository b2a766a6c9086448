#pragma once
// A start point on the board, where the player's cars drive in facing its direction.
//
// Made by the level builder, it takes the next OnSetDefaultValuesOnLoad (or the tutorial variant)
// without looking at the id, writes itself into its cell's startPoint, shows the picture of its
// direction and stops listening to both. Bringing a car in after a tap, the tutorial highlight
// and the shadow-car hint come with the car entry.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

#include <string>
#include <vector>

class StartPoint : public engine::Component {
 public:
  BoardDirection Direction = BoardDirection::Down;  // the way entering cars drive
  engine::Vec2Int positionInArray;
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> startPointSpriteRenderer;
  // Pictures for the directions; driving right shows the right-to-left one mirrored.
  engine::SpriteRef topToBottomSprite, bottomToTopSprite, rightToLeftSprite;
  bool useForTutorial = false;
  std::string DefaultLayer;
  std::string TutorialLayer;

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray, int spriteOrder);
  void SetToturialStartPointDefaultValuesOnLoad(int instanceID, BoardDirection direction, int spriteOrder,
                                                const std::vector<int>& useAtMoveNumber);
  // Picture, mirroring and tag of the direction; a value outside Down..Right changes nothing.
  void SetDirection();
  void SetLayerToTutorial();
  void SetLayerToNormal();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LeaveLoadEvents();
};
