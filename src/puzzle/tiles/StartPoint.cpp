#include "puzzle/tiles/StartPoint.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Log.h"

void StartPoint::Awake() {
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &StartPoint::SetDefaultValuesOnLoad);
  EventBroker::OnSetToturialStartPointDefaultValuesOnLoad.Subscribe(this, &StartPoint::SetToturialStartPointDefaultValuesOnLoad);
}

void StartPoint::OnDestroy() { LeaveLoadEvents(); }

void StartPoint::LeaveLoadEvents() {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &StartPoint::SetDefaultValuesOnLoad);
  EventBroker::OnSetToturialStartPointDefaultValuesOnLoad.Unsubscribe(this, &StartPoint::SetToturialStartPointDefaultValuesOnLoad);
}

void StartPoint::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->startPoint = engine::MakeHandle(this);
  else
    engine::Log::Warning("a start point was placed off the board at {},{}", position.x, position.y);
  Direction = direction;
  if (!startPointSpriteRenderer.IsValid())
    startPointSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (engine::SpriteRenderer* picture = startPointSpriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  SetDirection();
  LeaveLoadEvents();
}

void StartPoint::SetToturialStartPointDefaultValuesOnLoad(int, BoardDirection direction, int spriteOrder,
                                                          const std::vector<int>&) {
  useForTutorial = true;
  Direction = direction;
  if (!startPointSpriteRenderer.IsValid())
    startPointSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (engine::SpriteRenderer* picture = startPointSpriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  SetDirection();
  LeaveLoadEvents();
}

void StartPoint::SetDirection() {
  engine::SpriteRenderer* picture = startPointSpriteRenderer.Get();
  auto show = [&](const engine::SpriteRef& sprite, bool mirrored, const char* tag) {
    if (picture != nullptr) {
      if (sprite) picture->SetSprite(sprite);
      picture->SetFlipX(mirrored);
    }
    gameObject().SetTag(tag);
  };
  switch (Direction) {
    case BoardDirection::Down: show(topToBottomSprite, false, "TopStartPoint"); break;
    case BoardDirection::Left: show(rightToLeftSprite, false, "RightStartPoint"); break;
    case BoardDirection::Top: show(bottomToTopSprite, false, "BottomStartPoint"); break;
    case BoardDirection::Right: show(rightToLeftSprite, true, "LeftStartPoint"); break;
    default: break;
  }
}

void StartPoint::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(startPointSpriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void StartPoint::SetLayerToNormal() { TutorialLayers::ToNormal(startPointSpriteRenderer.Get(), DefaultLayer); }
