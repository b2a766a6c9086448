#pragma once
// A piece of the sheep road: the flock's track. Its direction says where the flock leaves the
// cell (and, for a bend, where it comes in from); the road picture follows it, a bend being one
// picture mirrored to fit. The mask hides the flock as it walks off the road's last piece.

#include "puzzle/cells/BaseFlatObject.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

class SheepRoad : public BaseFlatObject {
 public:
  BoardDirection Direction = BoardDirection::Down;
  // Shows the road; the flat-object picture unless set.
  engine::Handle<engine::SpriteRenderer> railwaySpriteRenderer;
  engine::SpriteRef topToBottomRailway;
  engine::SpriteRef leftToRightRailway;
  engine::SpriteRef bottomToLeftRailway;
  engine::ObjectHandle mask;  // hidden until a flock reaches this piece as the road's end

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                              int spriteOrder) override;

 protected:
  void Awake() override;
};
