#pragma once
// A road tile: the floor of one board cell. A cell without a tile is a hole, through which cars
// leave the board.
//
// A tile made by the level builder takes the next OnSetTileDefaultValuesOnLoad without looking at
// the id, writes itself into its cell's baseTile and stops listening. It then gets the open sides
// of its cell through OnInstantiateTileShadows, addressed by its object's id, and makes one
// shadow per open side, once each, as children of its object; the left, right and top shadows
// and the front edge under an open lower side carry the masks that hide a car driving off the
// board there.

#include "foundation/data/SharedEnums.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class Tiles : public engine::Component {
 public:
  // The floor picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> tileSpriteRenderer;
  engine::Vec2Int positionInArray;

  // Templates of the edge shadows and of the front edge (asset keys).
  std::string leftShadowTemplate;
  std::string rightShadowTemplate;
  std::string topShadowTemplate;
  std::string bottomShadowTemplate;
  std::string bottomLeftShadowTemplate;
  std::string bottomRightShadowTemplate;
  std::string tileEdge;

  // The shadows made so far, and the masks taken from them.
  engine::ObjectHandle leftShadow, rightShadow, topShadow, bottomShadow, bottomLeftShadow, bottomRightShadow;
  engine::ObjectHandle leftMask, rightMask, topMask, bottomMask;

  std::string DefaultLayer;
  std::string TutorialLayer;

  void SetDefaultValuesOnLoad(int instanceID, engine::Vec2Int positionInArray, int spriteOrder);
  void InstantiateGridShadows(int instanceID, Ulvren::ShadowDirection shadowDirection);
  // Lifts the floor above the tutorial's dark panel, and puts it back.
  void SetLayerToTutorial();
  void SetLayerToNormal();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Makes one piece from a template as a child of the tile, at the tile's position.
  engine::Object* MakePiece(const std::string& templateKey);
  static engine::ObjectHandle FirstChild(engine::Object* piece);
};
