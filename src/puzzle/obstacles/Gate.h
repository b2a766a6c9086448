#pragma once
// A gate: a post (its DynamicObstacle) and a barrier that blocks a row of cells beside the post
// until a colour run next to the post opens it.
//
// Set-up: when created it listens to OnSetGateDefaultValuuuesOnLoad, which the level builder
// raises right after the post's own placement; it takes the next raise, turns the post and the
// barrier to the gate's direction, puts the post's obstacle into every barrier cell (cells off
// the board are skipped, each with the log line "Barrier is larger than the grid") and stops
// listening.
//
// Opening, at the first firing of its NearbyDestruction: the barrier cells are emptied (only
// those that still hold the post's obstacle) and marked movable, and the barrier slides away
// over 0.4 s holding a "Barrier" entry in the effect registry. The entry goes when the slide ends,
// or when the gate is destroyed before that (the slide dies with the gate's object), so the turn
// loop is never left waiting for it.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"

class DynamicObstacle;
class NearbyDestruction;

class Gate : public engine::Component {
 public:
  static constexpr const char* kBarrier = "Barrier";
  static constexpr float kSlideDistance = -5.0f;  // barrier's local x when it is gone
  static constexpr float kSlideSeconds = 0.4f;

  engine::Handle<engine::SpriteRenderer> gateSpriteRenderer;  // the post picture
  engine::SpriteRef gateTop, gateDown, gateSide;
  engine::Handle<NearbyDestruction> nearbyDestructionScript;
  engine::Handle<DynamicObstacle> dynamicObstacleScript;
  engine::ObjectHandle barrier;
  engine::ObjectHandle barrierPivot;
  engine::ObjectHandle newBarrierSpriteMaskPivot;
  engine::Handle<engine::SpriteMask> newBarrierSpriteMask;
  engine::Handle<engine::SpriteRenderer> barrierSpriteRenderer;
  engine::Vec2Int intDirectionalAxis;  // step from the post towards the barrier
  int barrierSize = 0;
  engine::Vec3 barrierOffset;

  // Handler of OnSetGateDefaultValuuuesOnLoad.
  void SetGateDefaultValuesOnLoad(BoardDirection direction, int size, int layerOrder);
  void OpenTheGate();

  bool isOpen() const { return opened_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Vec2Int GateCell() const;
  void EndSlide();

  int openConnection_ = 0;
  bool opened_ = false;
  bool slideRunning_ = false;  // the "Barrier" entry is in the registry
};
