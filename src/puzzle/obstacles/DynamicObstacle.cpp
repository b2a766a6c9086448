#include "puzzle/obstacles/DynamicObstacle.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/Engine.h"
#include "engine/Log.h"

void DynamicObstacle::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
}

void DynamicObstacle::OnEnable() {
  if (!placed_) Listen(true);
}

// A disabled obstacle waits for nothing: it would take the values meant for the next object made.
void DynamicObstacle::OnDisable() { Listen(false); }

void DynamicObstacle::OnDestroy() {
  Listen(false);
  FreeCell();
  // A piece gone before its clip's key frame ends its own entry, so the effects wait can end.
  if (destroyAnimationPending_) {
    destroyAnimationPending_ = false;
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd("DestroyAnimation");
  }
}

void DynamicObstacle::Listen(bool on) {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
  if (on) EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
}

void DynamicObstacle::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  obstaclePositionInArray = position;
  if (NearbyDestruction* watch = GetComponent<NearbyDestruction>()) watch->currenPossitionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("an obstacle was placed off the board at {},{}", position.x, position.y);
  Direction = direction;
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  placed_ = true;
  Listen(false);
}

void DynamicObstacle::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void DynamicObstacle::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }

void DynamicObstacle::DestroyWithEffect() {
  EventBroker::CallPlaySound(destructionSoundName);
  if (useAnimatorForDestruction) {
    engine::Animator* clip = animator.Get();
    if (clip == nullptr) {
      // No clip would ever reach the key frame: end at once.
      engine::Log::Warning("the obstacle {} has no destruction clip", name());
      DestroyInKeyFrame();
      return;
    }
    if (LevelStateManager* level = LevelStateManager::Instance(); level && !destroyAnimationPending_) {
      level->OnEffectStart("DestroyAnimation");
      destroyAnimationPending_ = true;
    }
    clip->SetTrigger("Destroy");
    return;
  }
  if (disableObjectAtTheEnd) {
    if (engine::Object* piece = obstacle.Get()) piece->SetActive(false);
    return;
  }
  EventBroker::CallDestroyAnimation(gameObject().handle());
}

void DynamicObstacle::DestroyInKeyFrame() {
  if (moveObjectAnimationInKeyFrame && isObjecttive)
    EventBroker::CallMoveObjectAnimation(transform().position(), typeOfObjective, 1);
  if (destroyAnimationPending_) {
    destroyAnimationPending_ = false;
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd("DestroyAnimation");
  }
  engine::Object* piece = obstacle.Get();
  if (piece == nullptr) return;
  if (disableObjectAtTheEnd) {
    piece->SetActive(false);
  } else if (!engine().assets().ReleaseInstance(piece)) {
    engine().Destroy(piece);
  }
}

// A placed piece that goes frees its cell (unless another piece has taken it since) and lets the
// cars slide into it, starting with the Down sweep, once the running effects end.
void DynamicObstacle::FreeCell() {
  if (!placed_) return;
  placed_ = false;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  if (GridData* cell = GridFunctions::GetCell(level->board, obstaclePositionInArray);
      cell != nullptr && cell->obstacle.instanceId() == GetInstanceID())
    cell->obstacle.Reset();
  GridFunctions::MarkAsMovable(level->board, obstaclePositionInArray);
  level->MovementCheckState.currentDirection = BoardDirection::Down;
  // A finished level is not pulled back into the turn loop.
  if (level->currentState != &level->finishState) level->GoToState(&level->vfxState, &level->MovementCheckState);
}
