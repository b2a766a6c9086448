#pragma once
// A piece of the metro's railway. The ground under it alternates dark and light like the tiles;
// a piece above a hole or the board's lower edge gets a front-edge piece of its ground's shade.
// Its direction says where the metro leaves the cell (and, for a bend, where it comes in from);
// the rail picture follows it. The mask hides the metro as it runs off the railway's last piece.

#include "puzzle/cells/BaseFlatObject.h"

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class MetroRailway : public BaseFlatObject {
 public:
  BoardDirection Direction = BoardDirection::Down;
  // The ground: the flat-object picture unless set.
  engine::Handle<engine::SpriteRenderer> ralwayBaseSpriteRendrer;
  engine::SpriteRef railwayBaseTileDark;
  engine::SpriteRef railwayBaseTileLight;
  std::string tileDarkEdge;   // template keys of the front-edge pieces
  std::string tileLightEdge;
  // The rails: the flat-object picture unless set.
  engine::Handle<engine::SpriteRenderer> railwaySpriteRenderer;
  engine::SpriteRef topToBottomRailway;
  engine::SpriteRef leftToRightRailway;
  engine::SpriteRef sideToDownRailway;
  engine::SpriteRef sideToUpRailway;
  engine::ObjectHandle mask;  // hidden until a metro reaches this piece as the railway's end
  engine::ObjectHandle edge;  // the front-edge piece made at placement, if any

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                              int spriteOrder) override;

 protected:
  void Awake() override;
};
