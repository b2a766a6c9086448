/*
 * Keeps a board piece in step with its grid cell from placement to removal. One placement event
 * fills the cell; each OnDestruction firing then runs ChangeObstacle, which sheds a picture or
 * breaks the piece and starts its removal. Once the object is disabled or destroyed, FreeCell
 * gives the cell back. placed_ and broken_ keep those steps from running twice, and
 * pendingDestroyAnimations_ keeps effect starts and ends in balance.
 */
#include "puzzle/obstacles/DynamicObstacle.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

constexpr double kReactionMarkerLife = 2.0;

// The handle and the time are copied into the routine and the engine is reached through Get(), so
// the marker can still be removed after the obstacle itself has gone.
engine::Routine DestroyLater(engine::ObjectHandle marker, double seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (engine::Object* object = marker.Get()) engine::Engine::Get().Destroy(object);
}

}  // namespace

void DynamicObstacle::Awake() {
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (!nearbyDestructionScript.IsValid())
    nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  // The colour is copied once, so a later change in the NearbyDestruction does not reach this
  // field.
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) targetColor = nearby->targetColor;
  RegisterAnimationEvent("DestroyInKeyFrame", [this] { DestroyInKeyFrame(); });
}

void DynamicObstacle::OnEnable() {
  // For a piece that had been placed, OnDisable has cleared placed_ and broken_ through FreeCell,
  // so enabling it again makes it wait for a placement and reconnect to its NearbyDestruction.
  if (!placed_) Listen(true);
  ListenToDestruction(!broken_);
}

// A disabled obstacle waits for nothing: it would take the values meant for the next object made.
void DynamicObstacle::OnDisable() {
  Listen(false);
  ListenToDestruction(false);
  FreeCell();
}

void DynamicObstacle::OnDestroy() {
  // OnDisable may have done these three steps already. A second run changes nothing: the
  // connection handle is empty by then and placed_ is false.
  Listen(false);
  ListenToDestruction(false);
  FreeCell();
  // A clip cut short by the obstacle's end must not hold the turn loop.
  if (LevelStateManager* level = LevelStateManager::Instance())
    for (; pendingDestroyAnimations_ > 0; --pendingDestroyAnimations_) level->OnEffectEnd(kDestroyAnimation);
}

void DynamicObstacle::Listen(bool on) {
  // Unsubscribing first means that repeated Listen(true) calls leave one subscription, not two.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
  if (on) EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &DynamicObstacle::SetDefaultValuesOnLoad);
}

void DynamicObstacle::ListenToDestruction(bool on) {
  // The link is cut on connectedTo_ rather than on nearbyDestructionScript, because that public
  // handle may have been pointed at another component since the connection was made.
  if (NearbyDestruction* nearby = connectedTo_.Get()) nearby->OnDestruction.Disconnect(destructionConnection_);
  connectedTo_.Reset();
  destructionConnection_ = 0;
  if (!on) return;
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) {
    destructionConnection_ = nearby->OnDestruction.Connect([this] { ChangeObstacle(); });
    connectedTo_ = nearbyDestructionScript;
  }
}

void DynamicObstacle::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  obstaclePositionInArray = position;
  // Gate::GateCell reads this copy of the cell before the obstacle's own, so the two must be set
  // together.
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) nearby->currenPossitionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("an obstacle was placed off the board at {},{}", position.x, position.y);
  Direction = direction;
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  // Set even when no cell was found, so the piece does not take a second raise.
  placed_ = true;
  Listen(false);
}

void DynamicObstacle::FreeCell() {
  if (!placed_) return;
  // Cleared first, so that OnDestroy following OnDisable neither frees the cell nor resumes the
  // level a second time.
  placed_ = false;
  broken_ = false;  // a piece put back on the board later is a whole new piece
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // Another piece may have taken the cell since (a gate's barrier, spreading smog): leave it.
  if (GridData* cell = GridFunctions::GetCell(level->board, obstaclePositionInArray);
      cell != nullptr && cell->obstacle.instanceId() == GetInstanceID())
    cell->obstacle.Reset();
  GridFunctions::MarkAsMovable(level->board, obstaclePositionInArray);
  // The sweep direction has to be in place before the level is told to go on to
  // MovementCheckState.
  level->MovementCheckState.currentDirection = BoardDirection::Down;
  level->ResumeAfterBoardChange(&level->vfxState, &level->MovementCheckState);
}

void DynamicObstacle::ChangeObstacle() {
  if (broken_) return;
  // With three sprites, the first firing leaves two and shows the second entry, the next leaves
  // one and shows the first entry, and the third finds a single sprite and breaks the piece below.
  // An empty list breaks on the first firing.
  if (sprites.size() >= 2) {
    sprites.pop_back();
    if (changingScore != 0) EventBroker::CallShowScoreNumberAtLocation(changingScore, Position(), scoreColor);
    PlayChangingEffect();
    if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSprite(sprites.back());
    return;
  }
  // Set ahead of the events and the removal, so a firing that arrives while they run returns at
  // the top.
  broken_ = true;
  if (useChangingAnimationOnDestroy) PlayChangingEffect();
  if (isObjecttive) {
    // moveObjectAnimationInKeyFrame picks one of two places to send the objective icon, here at
    // the break or later in DestroyInKeyFrame, so one break does not send it from both.
    if (!moveObjectAnimationInKeyFrame) EventBroker::CallMoveObjectAnimation(Position(), typeOfObjective, 1);
    if (enableReaction) {
      engine::Object& marker = engine().CreateObject("Reaction Marker");
      marker.transform().SetPosition(Position());
      EventBroker::CallOnShowReactionsAtLocation(marker.handle(), Ulvren::EmojiType::Satisfied, engine::Color::white(),
                                                 Ulvren::EmojiBackgroundType::CircularSpeechBubble);
      engine().StartRoutine([&] { return DestroyLater(marker.handle(), kReactionMarkerLife); });
    }
  }
  if (destructionScore != 0) EventBroker::CallShowScoreNumberAtLocation(destructionScore, Position(), scoreColor);
  // With no obstacle set, the broken piece stays and keeps its cell, since nothing here disables
  // or destroys it.
  if (obstacle.IsValid()) DestroyWithEffect();
  ListenToDestruction(false);
}

void DynamicObstacle::PlayChangingEffect() {
  if (!ChangingSoundName.empty()) EventBroker::CallPlaySound(ChangingSoundName);
  if (!useAnimatorForChanging) {
    EventBroker::CallobjectiveScaleAnimation(gameObject().handle());
    return;
  }
  if (engine::Animator* clip = animator.Get()) {
    // useTrigger decides whether "ChangeAnimation" names a trigger parameter or a state to play
    // directly.
    if (useTrigger) clip->SetTrigger("ChangeAnimation");
    else clip->Play("ChangeAnimation");
  }
}

void DynamicObstacle::DestroyWithEffect() {
  if (!destructionSoundName.empty()) EventBroker::CallPlaySound(destructionSoundName);
  if (useAnimatorForDestruction) {
    engine::Animator* clip = animator.Get();
    if (clip == nullptr || !clip->HasParameter("Destroy")) {
      // No clip would ever reach the key frame: end at once.
      engine::Log::Warning("the obstacle {} has no destruction clip", name());
      DestroyInKeyFrame();
      return;
    }
    // The entry and the counter grow together, and only when a level exists, so DestroyInKeyFrame
    // and OnDestroy end just the entries that were started. This comes before the trigger so that
    // the entry is there when the key frame arrives.
    if (LevelStateManager* level = LevelStateManager::Instance()) {
      level->OnEffectStart(kDestroyAnimation);
      ++pendingDestroyAnimations_;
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
    EventBroker::CallMoveObjectAnimation(Position(), typeOfObjective, 1);
  // The counter is zero when DestroyWithEffect calls this directly for want of a clip, so no
  // effect is ended that was not started.
  if (pendingDestroyAnimations_ > 0) {
    --pendingDestroyAnimations_;
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kDestroyAnimation);
  }
  engine::Object* piece = obstacle.Get();
  if (piece == nullptr) return;
  // A piece that the asset service does not release as one of its instances is destroyed directly
  // instead.
  if (disableObjectAtTheEnd) piece->SetActive(false);
  else if (!engine().assets().ReleaseInstance(piece)) engine().Destroy(piece);
}

void DynamicObstacle::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void DynamicObstacle::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
