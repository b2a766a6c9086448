/*
 * Lays a barrier over the cells in front of a gate post and clears them when the NearbyDestruction
 * fires. Loading turns the direction into a grid axis, writes the post's obstacle handle into the
 * barrier cells and moves the pivot to the far end. OpenTheGate walks the same cells with the
 * stored axis and size, then starts a slide whose effect entry EndSlide closes. The post's own
 * cell, step 0, is left to DynamicObstacle.
 */
#include "puzzle/obstacles/Gate.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

namespace {

constexpr const char* kTooLarge = "Barrier is larger than the grid";

// From (4, 5) along the axis (0, -1), k = 3 gives (4, 2).
engine::Vec2Int Step(engine::Vec2Int from, engine::Vec2Int axis, int k) { return {from.x + axis.x * k, from.y + axis.y * k}; }

}  // namespace

void Gate::Awake() {
  if (!nearbyDestructionScript.IsValid()) nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  if (!dynamicObstacleScript.IsValid()) dynamicObstacleScript = engine::MakeHandle(GetComponent<DynamicObstacle>());
  if (!gateSpriteRenderer.IsValid()) gateSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  EventBroker::OnSetGateDefaultValuuuesOnLoad.Subscribe(this, &Gate::SetGateDefaultValuesOnLoad);
  // This connection is separate from the one DynamicObstacle makes, so a single firing can both
  // open the barrier and change the post.
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get())
    openConnection_ = nearby->OnDestruction.Connect([this] { OpenTheGate(); });
}

void Gate::OnDestroy() {
  EventBroker::OnSetGateDefaultValuuuesOnLoad.Unsubscribe(this, &Gate::SetGateDefaultValuesOnLoad);
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) nearby->OnDestruction.Disconnect(openConnection_);
  openConnection_ = 0;
  // The slide dies with the gate's object: its entry must not stay behind.
  EndSlide();
}

// The cell is read at the time of the call, so the post must have its placement before the gate's
// values arrive. With neither component the result is a default Vec2Int.
engine::Vec2Int Gate::GateCell() const {
  if (const NearbyDestruction* nearby = nearbyDestructionScript.Get()) return nearby->currenPossitionInArray;
  if (const DynamicObstacle* post = dynamicObstacleScript.Get()) return post->obstaclePositionInArray;
  return {};
}

void Gate::SetGateDefaultValuesOnLoad(BoardDirection direction, int size, int layerOrder) {
  // Dropped before anything else, even if the direction turns out unusable, so the next raise is
  // left to the next gate.
  EventBroker::OnSetGateDefaultValuuuesOnLoad.Unsubscribe(this, &Gate::SetGateDefaultValuesOnLoad);
  barrierSize = size;
  engine::Object* pivot = barrierPivot.Get();
  // Read before the pivot is moved, as barrierOffset builds on this starting position.
  const engine::Vec3 pivotLocal = pivot ? pivot->transform().localPosition() : engine::Vec3();
  // A size of zero or less becomes 1 only for the divisions and the mask scale. barrierSize keeps
  // the raw value, and the loops from 1 to size then touch no cell.
  const float sizeF = size > 0 ? static_cast<float>(size) : 1.0f;
  engine::SpriteRenderer* post = gateSpriteRenderer.Get();
  engine::SpriteRenderer* picture = barrierSpriteRenderer.Get();
  float turn = 0;
  auto setPost = [&](const engine::SpriteRef& sprite, bool flip, int order) {
    if (post == nullptr) return;
    if (sprite) post->SetSprite(sprite);
    post->SetFlipX(flip);
    post->SetSortingOrder(order);
  };
  switch (direction) {
    case BoardDirection::Down:
      // Grid y grows downwards while the turn is in world degrees, which is why Down pairs +1 with
      // -90. The unturned barrier points right.
      intDirectionalAxis = {0, 1};
      turn = -90;
      setPost(gateDown, false, layerOrder - 1);
      // The nudge shrinks as the barrier grows: size 2 gives 0.1 / 2 = 0.05 and size 4 gives
      // 0.025.
      barrierOffset = pivotLocal + engine::Vec3(0, 0.1f / sizeF, 0);
      break;
    case BoardDirection::Left:
      intDirectionalAxis = {-1, 0};
      turn = 180;
      setPost(gateSide, true, layerOrder + 15);
      // The half turn leaves the picture upside down; the vertical flip sets it upright again.
      if (picture != nullptr) picture->SetFlipY(true);
      barrierOffset = pivotLocal;
      break;
    case BoardDirection::Top:
      intDirectionalAxis = {0, -1};
      turn = 90;
      setPost(gateTop, false, layerOrder + 1);
      barrierOffset = pivotLocal + engine::Vec3(0, -0.15f / sizeF, 0);
      break;
    case BoardDirection::Right:
      intDirectionalAxis = {1, 0};
      turn = 0;
      setPost(gateSide, false, layerOrder + 1);
      barrierOffset = pivotLocal;
      break;
    default:
      engine::Log::Warning("a gate cannot face the direction {}", static_cast<int>(direction));
      return;
  }
  if (pivot != nullptr) pivot->transform().SetLocalEulerAngles({0, 0, turn});

  LevelStateManager* level = LevelStateManager::Instance();
  const engine::Vec2Int gate = GateCell();
  if (level != nullptr) {
    ObstacleHandle postObstacle;
    // The barrier cells get the post's handle, not one of the gate, and OpenTheGate later
    // recognises them by that id. Without a post the handle stays empty.
    if (DynamicObstacle* obstacle = dynamicObstacleScript.Get()) postObstacle = ObstacleHandle(*obstacle);
    for (int k = 1; k <= size; ++k) {
      GridData* cell = GridFunctions::GetCell(level->board, Step(gate, intDirectionalAxis, k));
      if (cell == nullptr) {
        engine::Log::Info(kTooLarge);
        continue;
      }
      cell->obstacle = postObstacle;
    }
    engine::ObjectHandle farTile;
    // For size 3 the far tile is three steps from the gate. The pivot is first put on that tile in
    // world space and then shifted in its parent's local space, so the order of the two calls
    // matters.
    if (pivot != nullptr && GridFunctions::TryGetTile(level->board, Step(gate, intDirectionalAxis, size), farTile)) {
      pivot->transform().SetPosition(farTile->transform().position());
      pivot->transform().SetLocalPosition(pivot->transform().localPosition() + barrierOffset);
    }
  }

  if (picture != nullptr) picture->SetSortingOrder(layerOrder);
  if (engine::SpriteMask* mask = newBarrierSpriteMask.Get()) {
    // With layerOrder 20 the range runs from 19 to 20, ending on the barrier picture's own sorting
    // order.
    mask->SetCustomRangeActive(true);
    mask->SetFrontSortingOrder(layerOrder);
    mask->SetBackSortingOrder(layerOrder - 1);
  }
  if (engine::Object* maskPivot = newBarrierSpriteMaskPivot.Get()) {
    maskPivot->transform().SetLocalScale({sizeF, 0.5f, 0});
    maskPivot->transform().SetParent(&transform());
  }
}

void Gate::OpenTheGate() {
  if (opened_) return;
  opened_ = true;
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) nearby->OnDestruction.Disconnect(openConnection_);
  openConnection_ = 0;

  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  const engine::Vec2Int gate = GateCell();
  const int postId = dynamicObstacleScript.instanceId();
  for (int k = 1; k <= barrierSize; ++k) {
    const engine::Vec2Int at = Step(gate, intDirectionalAxis, k);
    GridData* cell = GridFunctions::GetCell(level->board, at);
    if (cell == nullptr) {
      engine::Log::Info(kTooLarge);
      continue;
    }
    // A slot that another piece has taken since keeps its new owner; only slots still naming the
    // post are emptied.
    if (cell->obstacle.instanceId() == postId) cell->obstacle.Reset();
    GridFunctions::MarkAsMovable(level->board, at);
  }

  // The entry is opened even when there is no barrier object to slide, and EndSlide closes it at
  // once in that case, so one start still meets one end.
  level->OnEffectStart(kBarrier);
  slideRunning_ = true;
  engine::Object* slide = barrier.Get();
  if (slide == nullptr) {
    EndSlide();
    return;
  }
  // The callback holds a handle instead of this, because the gate may be destroyed during the
  // slide; OnDestroy has then closed the entry already.
  engine::Tweens::MoveLocalX(*slide, kSlideDistance, kSlideSeconds).OnComplete([gate = engine::MakeHandle(this)] {
    Gate* self = gate.Get();
    if (self == nullptr) return;
    self->EndSlide();
    if (engine::Object* maskPivot = self->newBarrierSpriteMaskPivot.Get()) self->engine().Destroy(maskPivot);
    if (engine::Object* gone = self->barrier.Get()) self->engine().Destroy(gone);
  });
}

void Gate::EndSlide() {
  // Both OnDestroy and the end of the slide come here, and the flag lets only the first of them
  // close the entry.
  if (!slideRunning_) return;
  slideRunning_ = false;
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kBarrier);
}
