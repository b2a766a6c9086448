/*
 * Places a piece of the flock's road, drawing its bends from a single picture by mirroring it. The
 * base class does the common placement first, then the direction selects picture and flips.
 */
#include "puzzle/trains/SheepRoad.h"

void SheepRoad::Awake() {
  BaseFlatObject::Awake();
  if (!railwaySpriteRenderer.IsValid()) railwaySpriteRenderer = spriteRenderer;
}

void SheepRoad::SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int position,
                                       int spriteOrder) {
  // The road lies one order below the other flat objects of its cell.
  BaseFlatObject::SetDefaultValuesOnLoad(instanceID, direction, position, spriteOrder);
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder - 1);
  Direction = direction;

  engine::SpriteRenderer* road = railwaySpriteRenderer.Get();
  if (road == nullptr) return;
  using D = BoardDirection;
  bool flipX = false;
  bool flipY = false;
  // The bend picture fits bottomToLeft as drawn. Flipping x gives bottomToRight, flipping y gives
  // topToLeft, and both give topToRight; the reverse of each looks the same.
  switch (direction) {
    case D::Down:
    case D::Top: road->SetSprite(topToBottomRailway); break;
    case D::Left:
    case D::Right: road->SetSprite(leftToRightRailway); break;
    case D::topToRight:
    case D::rightToTop: flipX = flipY = true; break;
    case D::topToLeft:
    case D::leftToTop: flipY = true; break;
    case D::bottomToRight:
    case D::rightToBottom: flipX = true; break;
    case D::bottomToLeft:
    case D::leftToBottom: break;
    default: return;
  }
  // Bends have to follow the straight directions in the enum for this test to hold. Straight
  // pieces skip it and keep their flips.
  if (static_cast<int>(direction) >= static_cast<int>(D::topToRight)) {
    road->SetSprite(bottomToLeftRailway);
    road->SetFlipX(flipX);
    road->SetFlipY(flipY);
  }
}
