#pragma once
// A crashed car of an accident scene. It takes its place like a board object but never writes
// itself into the board: it shows its side picture, faces its direction (mirrored when it faces
// right) and, 2 s later, becomes a child of the accident-layer collider under it (if any), so that
// it leaves together with the accident scene.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

class CrashedCarScript : public engine::Component {
 public:
  static constexpr float kParentDelay = 2.0f;

  int accidentLayer = 0;  // physics layer mask of the accident scene
  engine::Vec2Int currentPosInArray;
  BoardDirection currentDirection = BoardDirection::Left;
  engine::SpriteRef rightToLeftSprite;
  engine::Handle<engine::SpriteRenderer> carSpriteRenderer;  // the object's own renderer unless set

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                              int spriteOrder);
  void SetDirection();
  void setCrashCarParent();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};
