/*
 * Ties a floor tile to its board cell and builds the shadows around it. Placement and shadows
 * arrive as two separate events: the first is taken once, whatever its id, while the second stays
 * subscribed until destruction and is matched by object id. Each shadow comes out of MakePiece,
 * and FirstChild picks the masks.
 */
#include "puzzle/tiles/Tiles.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void Tiles::Awake() {
  if (!tileSpriteRenderer.IsValid()) tileSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnSetTileDefaultValuesOnLoad.Subscribe(this, &Tiles::SetDefaultValuesOnLoad);
  EventBroker::OnInstantiateTileShadows.Subscribe(this, &Tiles::InstantiateGridShadows);
}

void Tiles::OnDestroy() {
  EventBroker::OnSetTileDefaultValuesOnLoad.Unsubscribe(this, &Tiles::SetDefaultValuesOnLoad);
  EventBroker::OnInstantiateTileShadows.Unsubscribe(this, &Tiles::InstantiateGridShadows);
}

void Tiles::SetDefaultValuesOnLoad(int, engine::Vec2Int position, int spriteOrder) {
  if (engine::SpriteRenderer* floor = tileSpriteRenderer.Get()) floor->SetSortingOrder(spriteOrder);
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) {
    engine::Log::Warning("a tile was placed with no level running");
  } else if (!GridFunctions::IsOnBoard(level->board, position)) {
    engine::Log::Warning("a tile was placed off the board at {},{}", position.x, position.y);
  } else {
    // The bounds check above has to come first, as the cast would turn a position of -1 into a
    // huge index. A cell without data gets some here; existing data is kept with whatever else it
    // holds.
    auto& cell = level->board.gridData[static_cast<size_t>(position.x)][static_cast<size_t>(position.y)];
    if (!cell) cell = std::make_shared<GridData>();
    cell->baseTile = engine::MakeHandle(this);
  }
  // Reached on the failing paths too, since a tile still listening would take the next tile's
  // position.
  EventBroker::OnSetTileDefaultValuesOnLoad.Unsubscribe(this, &Tiles::SetDefaultValuesOnLoad);
}

void Tiles::InstantiateGridShadows(int instanceID, Ulvren::ShadowDirection shadowDirection) {
  using Ulvren::ShadowDirection;
  if (instanceID != gameObject().GetInstanceID() || shadowDirection == ShadowDirection::None) return;
  // The direction is a set of flags: Left and Bottom together enter two of the blocks below. The
  // handle tests make a repeated event add only shadows that are missing, so one that could not be
  // made is tried again.
  auto has = [&](ShadowDirection flag) { return (shadowDirection & flag) != ShadowDirection::None; };

  if (has(ShadowDirection::Left) && !leftShadow.IsValid()) {
    engine::Object* piece = MakePiece(leftShadowTemplate);
    leftShadow = piece ? piece->handle() : engine::ObjectHandle();
    leftMask = FirstChild(piece);
  }
  if (has(ShadowDirection::Right) && !rightShadow.IsValid()) {
    engine::Object* piece = MakePiece(rightShadowTemplate);
    rightShadow = piece ? piece->handle() : engine::ObjectHandle();
    rightMask = FirstChild(piece);
  }
  if (has(ShadowDirection::Top) && !topShadow.IsValid()) {
    engine::Object* piece = MakePiece(topShadowTemplate);
    topShadow = piece ? piece->handle() : engine::ObjectHandle();
    topMask = FirstChild(piece);
  }
  if (has(ShadowDirection::Bottom) && !bottomShadow.IsValid()) {
    engine::Object* piece = MakePiece(bottomShadowTemplate);
    bottomShadow = piece ? piece->handle() : engine::ObjectHandle();
    // The lower side's mask belongs to the front edge, a second piece, and not to the bottom
    // shadow.
    bottomMask = FirstChild(MakePiece(tileEdge));
  }
  // The two corner shadows fill in diagonals and have no mask to keep.
  if (has(ShadowDirection::BottomLeft) && !bottomLeftShadow.IsValid()) {
    engine::Object* piece = MakePiece(bottomLeftShadowTemplate);
    bottomLeftShadow = piece ? piece->handle() : engine::ObjectHandle();
  }
  if (has(ShadowDirection::BottomRight) && !bottomRightShadow.IsValid()) {
    engine::Object* piece = MakePiece(bottomRightShadowTemplate);
    bottomRightShadow = piece ? piece->handle() : engine::ObjectHandle();
  }
}

engine::Object* Tiles::MakePiece(const std::string& templateKey) {
  // An empty key means the tile has no such piece, and the callers then store empty handles.
  if (templateKey.empty()) return nullptr;
  engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(templateKey, &gameObject());
  // Waits for the piece, because the callers read its handle and children straight away.
  engine::Object* piece = made.WaitForCompletion();
  if (piece != nullptr) piece->transform().SetPosition(transform().position());
  return piece;
}

engine::ObjectHandle Tiles::FirstChild(engine::Object* piece) {
  // Only the first child counts, so a template with a mask has to list it first.
  if (piece == nullptr || piece->children().empty()) return {};
  return piece->children().front()->handle();
}

void Tiles::SetLayerToTutorial() { TutorialLayers::ToTutorial(tileSpriteRenderer.Get(), DefaultLayer, TutorialLayer); }

void Tiles::SetLayerToNormal() { TutorialLayers::ToNormal(tileSpriteRenderer.Get(), DefaultLayer); }
