/*
 * Dresses one railway cell when it is placed: first the ground and its front edge, then the shared
 * flat-object setup, and last the rails and the mask. The ground depends on the position, the edge
 * on the tile below, and rails and mask on the direction.
 */
#include "puzzle/trains/MetroRailway.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void MetroRailway::Awake() {
  // The base runs first so that spriteRenderer is settled before the fallbacks copy it.
  BaseFlatObject::Awake();
  if (!ralwayBaseSpriteRendrer.IsValid()) ralwayBaseSpriteRendrer = spriteRenderer;
  if (!railwaySpriteRenderer.IsValid()) railwaySpriteRenderer = spriteRenderer;
}

void MetroRailway::SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int position,
                                          int spriteOrder) {
  // Ground shade and front edge.
  const bool dark = (position.x + position.y) % 2 != 0;
  // The shade follows the parity of x + y: (2,1) sums to 3 and is dark, (2,2) sums to 4 and is
  // light.
  if (engine::SpriteRenderer* ground = ralwayBaseSpriteRendrer.Get())
    ground->SetSprite(dark ? railwayBaseTileDark : railwayBaseTileLight);
  const std::string& edgeKey = dark ? tileDarkEdge : tileLightEdge;
  LevelStateManager* level = LevelStateManager::Instance();
  engine::Handle<Tiles> below;
  // The row below is y + 1. The lookup sees only tiles already on the board, so they have to be
  // placed before the railway; with no level running the piece counts as having nothing below.
  const bool tileBelow = level != nullptr && GridFunctions::TryGetTile(level->board, {position.x, position.y + 1}, below);
  if (!tileBelow && !edgeKey.empty()) {
    engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(edgeKey);
    if (engine::Object* piece = made.WaitForCompletion()) {
      piece->transform().SetPosition(transform().position());
      edge = piece->handle();
    } else {
      engine::Log::Warning("the railway's edge piece {} could not be made", edgeKey);
    }
  }

  BaseFlatObject::SetDefaultValuesOnLoad(instanceID, direction, position, spriteOrder);
  Direction = direction;

  engine::SpriteRenderer* rails = railwaySpriteRenderer.Get();
  using D = BoardDirection;
  engine::SpriteRef picture;
  bool flipX = false;
  bool tallMask = true;
  // A bend and its reverse share picture and flip and differ only in the mask: topToRight leaves
  // sideways and gets the tall one, rightToTop leaves upwards and does not. An unlisted direction
  // returns with rails and mask untouched.
  switch (direction) {
    case D::Down:
    case D::Top: picture = topToBottomRailway; tallMask = false; break;
    case D::Left:
    case D::Right: picture = leftToRightRailway; break;
    case D::topToRight: picture = sideToUpRailway; flipX = true; break;
    case D::topToLeft: picture = sideToUpRailway; break;
    case D::bottomToRight: picture = sideToDownRailway; flipX = true; break;
    case D::bottomToLeft: picture = sideToDownRailway; break;
    case D::rightToTop: picture = sideToUpRailway; flipX = true; tallMask = false; break;
    case D::rightToBottom: picture = sideToDownRailway; flipX = true; tallMask = false; break;
    case D::leftToTop: picture = sideToUpRailway; tallMask = false; break;
    case D::leftToBottom: picture = sideToDownRailway; tallMask = false; break;
    default: return;
  }
  if (rails != nullptr) {
    // The comparison below relies on topToRight being the first bend in the enum, with the
    // straight directions before it.
    rails->SetSprite(picture);
    // Straight pieces keep their mirroring as it is.
    if (static_cast<int>(direction) >= static_cast<int>(D::topToRight)) rails->SetFlipX(flipX);
  }
  if (tallMask)
    if (engine::Object* m = mask.Get()) m->transform().SetLocalScale({1, 2, 1});
}
