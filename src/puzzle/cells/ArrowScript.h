#pragma once
// An arrow cell: a car that stops on it turns to the arrow's direction and the sweep goes on in
// that direction, so the car drives on from the arrow. A special car on an arrow only turns.

#include "puzzle/cells/BaseFunctionalGrid.h"

#include "engine/rendering/Sprite.h"

class ArrowScript : public BaseFunctionalGrid {
 public:
  BoardDirection Direction = BoardDirection::Down;
  // The arrow pointing down, left (mirrored for right) and up.
  engine::SpriteRef topToBottomSprite, rightToLeftSprite, bottomToTopSprite;

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                              int spriteOrder) override;
  void GridFunction(int gridInstanceID, int carInstanceID, const engine::Handle<CarController>& carControllerScript,
                    const engine::Handle<CarMovement>& carMovementScript) override;

 private:
  void ShowDirection();
};
