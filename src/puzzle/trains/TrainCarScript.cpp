/*
 * Moves one wagon along the track a cell at a time and keeps the board's obstacle slots in step
 * with it. The engine's signals drive it: StartMovement sets the destination and hooks Move to
 * MoveCar, FixedUpdate raises MoveCar, and Move ends in Arrive, which changes cells, takes the new
 * heading and may add a wagon. Wagons share state through the engine, such as numberOfWagons,
 * trainIsMoving and lastMask. The heading must be set before the cells ahead or behind are asked
 * for, since AheadCell and BehindCell build on its axes.
 */
#include "puzzle/trains/TrainCarScript.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/trains/TrackDirections.h"
#include "puzzle/trains/TrainEngineScript.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Squared distance under which a wagon stands on its destination.
constexpr float kArrivalDistanceSquared = 9.9999994e-11f;

}  // namespace

void TrainCarScript::Awake() {
  if (!EngineScript.IsValid()) EngineScript = engine::MakeHandle(GetComponent<TrainEngineScript>());
  if (!skeletalAnimation.IsValid()) skeletalAnimation = engine::MakeHandle(GetComponent<engine::SkeletonAnimation>());
  if (!wagonSpriteRendere.IsValid() && !skeletalAnimation.IsValid())
    wagonSpriteRendere = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (!wagonAnimator.IsValid()) wagonAnimator = engine::MakeHandle(GetComponent<engine::Animator>());
  // Subscribed here rather than in Start because AddWagons raises this event in the same call that
  // creates the wagon.
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &TrainCarScript::SetDefaultValuesOnLoad);
  listeningForLoad_ = true;
}

void TrainCarScript::Start() {
  if (TrainEngineScript* train = EngineScript.Get()) Connect(*train);
  // The order matters: AddWagons does nothing unless isLastWagon is set, and it needs the
  // backRayAxis that CheckRailwayDirection fills. Each new wagon starts as the tail and may add
  // another in turn.
  isLastWagon = true;
  CheckRailwayDirection();
  AddWagons();
  // A wagon added as the train sets off was not yet connected when OnTrainMovementStart was
  // raised, so it begins the step itself.
  if (TrainEngineScript* train = EngineScript.Get(); train != nullptr && train->trainIsMoving) {
    StartMovement();
    PlayAnimation(BoardDirection::Down, animationState::Moving);
  }
  engine::Random& random = engine::Random::Global();
  if (engine::Animator* animator = wagonAnimator.Get(); animator != nullptr && !wagonAnimationControllers.empty()) {
    const int pick = random.Range(0, static_cast<int>(wagonAnimationControllers.size()));
    animator->SetController(wagonAnimationControllers[static_cast<size_t>(pick)]);
  }
  // Drawn once and reused by PlayAnimation, so a wagon returns to the same idle pace after each
  // move.
  randomIdleSpeed = random.Range(idleAnimationMinSpeed, idleAnimationMaxSpeed);
}

void TrainCarScript::FixedUpdate() { MoveCar(); }

void TrainCarScript::OnDestroy() {
  if (listeningForLoad_) EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &TrainCarScript::SetDefaultValuesOnLoad);
  listeningForLoad_ = false;
  Disconnect();
  MoveCar.Clear();
  moveConnection_ = 0;
}

void TrainCarScript::Connect(TrainEngineScript& train) {
  Disconnect();
  // The slots hold a handle instead of this, so a signal raised after the wagon is gone does
  // nothing.
  engine::Handle<TrainCarScript> self = engine::MakeHandle(this);
  animationConnection_ = train.OnSetWagonAnimation.Connect([self](BoardDirection d, animationState s) {
    if (TrainCarScript* wagon = self.Get()) wagon->PlayAnimation(d, s);
  });
  startConnection_ = train.OnTrainMovementStart.Connect([self] {
    if (TrainCarScript* wagon = self.Get()) wagon->StartMovement();
  });
  stopConnection_ = train.OnAllWagonsStop.Connect([self] {
    if (TrainCarScript* wagon = self.Get()) wagon->CheckIfWagonStopped();
  });
  railwayConnection_ = train.OntrainOutOFRailway.Connect([self] {
    if (TrainCarScript* wagon = self.Get()) wagon->LookForRailway();
  });
  hideConnection_ = train.OnHideTrain.Connect([self] {
    if (TrainCarScript* wagon = self.Get()) wagon->Hide();
  });
}

// Zero stands for no connection. The ids belong to the signals of the engine in EngineScript, so
// they must be released before that handle is pointed at another train.
void TrainCarScript::Disconnect() {
  TrainEngineScript* train = EngineScript.Get();
  if (train != nullptr) {
    if (animationConnection_) train->OnSetWagonAnimation.Disconnect(animationConnection_);
    if (startConnection_) train->OnTrainMovementStart.Disconnect(startConnection_);
    if (stopConnection_) train->OnAllWagonsStop.Disconnect(stopConnection_);
    if (railwayConnection_) train->OntrainOutOFRailway.Disconnect(railwayConnection_);
    if (hideConnection_) train->OnHideTrain.Disconnect(hideConnection_);
  }
  animationConnection_ = startConnection_ = stopConnection_ = railwayConnection_ = hideConnection_ = 0;
}

// ---------------------------------------------------------------- placement and heading

void TrainCarScript::SetDefaultValuesOnLoad(int, BoardDirection, engine::Vec2Int position, int spriteOrder) {
  currentPositionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("a wagon was placed off the board at {},{}", position.x, position.y);
  if (engine::Renderer* picture = WagonRenderer()) picture->SetSortingOrder(spriteOrder);
  // The heading comes from the track under it, here and again on its first frame.
  CheckRailwayDirection();
  // Only the first raise counts. The id is not compared, so a wagon still listening would jump to
  // the cell of the next object placed.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &TrainCarScript::SetDefaultValuesOnLoad);
  listeningForLoad_ = false;
}

// Without track in the cell the last heading and axes stay, so a wagon past the road's end runs
// straight on.
void TrainCarScript::CheckRailwayDirection() {
  LevelStateManager* level = LevelStateManager::Instance();
  BoardDirection piece = BoardDirection::Down;
  if (level != nullptr && TrackDirections::TryGetTrack(level->board, currentPositionInArray, &piece))
    SetWagonDirection(piece);
}

void TrainCarScript::SetWagonDirection(BoardDirection value) {
  if (TrackDirections::IsTrackValue(value)) {
    // For topToRight the wagon leaves toward Right and came from Top: movingAxis becomes (1, 0)
    // and backRayAxis (0, 1).
    Direction = TrackDirections::Leaving(value);
    backRayAxis = TrackDirections::WorldAxis(TrackDirections::ComingFrom(value));
  }
  movingAxis = TrackDirections::WorldAxis(Direction);

  if (engine::Animator* animator = wagonAnimator.Get()) {
    animator->SetFloat("X", static_cast<float>(movingAxis.x));
    animator->SetFloat("Y", static_cast<float>(movingAxis.y));
  }
  // Only Left and Right set the flip; going up or down keeps the last one.
  const bool sideways = Direction == BoardDirection::Left || Direction == BoardDirection::Right;
  const bool right = Direction == BoardDirection::Right;
  engine::SkeletonAnimation* skeleton = skeletalAnimation.Get();
  if (skeleton == nullptr) {
    if (engine::SpriteRenderer* picture = wagonSpriteRendere.Get(); picture != nullptr && sideways)
      picture->SetFlipX(right);
    return;
  }
  if (sideways) skeleton->SetFlipX(right);
  // Skins are named by the way the wagon looks: across (the negated size of x) and up or down.
  const std::string skin = fmt::format("{0}{1}{2}", skeletonSkinName, -std::abs(movingAxis.x), movingAxis.y);
  // Left and Right both add "-10" to the skin name and differ by the flip alone; Down adds "0-1"
  // and Top "01".
  if (!skeleton->SetSkin(skin)) engine::Log::Warning("the wagon has no skin {}", skin);
  skeleton->SetToSetupPose();
}

// ---------------------------------------------------------------- growing

void TrainCarScript::AddWagons() {
  TrainEngineScript* train = EngineScript.Get();
  if (!isLastWagon || train == nullptr || train->numberOfWagons <= 0) return;
  LevelStateManager* level = LevelStateManager::Instance();
  const engine::Vec2Int behind = BehindCell();
  // Without track behind, the wagon stays the tail and tries again from Arrive one cell further
  // on, so a train can come onto the road wagon by wagon.
  if (level == nullptr || !TrackDirections::TryGetTrack(level->board, behind)) return;
  if (Wagon.empty()) {
    engine::Log::Warning("a wagon without a wagon template cannot add the next one");
    return;
  }
  // The position and the cell both come from backRayAxis, but y runs up in the world and down on
  // the board: with (0, 1) the new wagon stands one cell height higher and one row number lower.
  const engine::Vec2 cell = CellSize();
  const engine::Vec3 at = transform().position() + engine::Vec3(static_cast<float>(backRayAxis.x) * cell.x,
                                                                static_cast<float>(backRayAxis.y) * cell.y, 0.0f);
  engine::AssetHandle<engine::Object> made = engine().assets().InstantiateAsync(Wagon);
  engine::Object* object = made.WaitForCompletion();
  if (object == nullptr) {
    engine::Log::Warning("the wagon {} could not be made", Wagon);
    return;
  }
  object->transform().SetPosition(at);
  TrainCarScript* next = object->GetComponent<TrainCarScript>();
  if (next == nullptr) {
    engine::Log::Warning("the template {} has no wagon", Wagon);
    engine().Destroy(object);
    return;
  }
  // Must be set before the new wagon's Start, which connects to this engine's events and may go on
  // to add the next wagon.
  next->EngineScript = EngineScript;
  --train->numberOfWagons;
  isLastWagon = false;
  // The new wagon takes the first raise it hears, so this event must not be raised for another
  // object between its creation and here. It ignores the direction passed and reads its heading
  // from the track; its sorting order is 1 until SetLayer works it out.
  EventBroker::CallOnSetDefaultValuesOnLoad(object->GetInstanceID(), BoardDirection::Top, behind, 1);
}

// ---------------------------------------------------------------- moving

void TrainCarScript::StartMovement() {
  const engine::Vec2 cell = CellSize();
  destination = transform().position() + engine::Vec3(static_cast<float>(movingAxis.x) * cell.x,
                                                      static_cast<float>(movingAxis.y) * cell.y, 0.0f);
  // The guard keeps a repeated start signal from hooking Move twice, which would move the wagon
  // two lengths in each physics step.
  if (!WagonIsMoving && moveConnection_ == 0) moveConnection_ = MoveCar.Connect([this] { Move(); });
}

void TrainCarScript::Move() {
  const engine::Vec3 position = transform().position();
  // MoveTowards does not overshoot, so the wagon first comes to rest on the destination and the
  // next Move finds it there. With speed 5 and a fixed step of 0.02 seconds it covers 0.1 units a
  // step.
  if ((position - destination).sqrMagnitude() < kArrivalDistanceSquared) {
    Arrive();
    return;
  }
  transform().SetPosition(engine::Vec3::MoveTowards(position, destination, speed * engine().time().fixedDeltaTime));
  WagonIsMoving = true;
}

void TrainCarScript::LeaveCell(engine::Vec2Int position) {
  LevelStateManager* level = LevelStateManager::Instance();
  GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr;
  if (cell == nullptr) return;
  // The wagon behind may have moved in already: its slot is not this wagon's to clear.
  if (cell->obstacle.instanceId() == GetInstanceID()) cell->obstacle.Reset();
  GridFunctions::MarkAsMovable(level->board, position);
}

void TrainCarScript::Arrive() {
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    const engine::Vec2Int from = currentPositionInArray;
    // The wagon advances only from a cell on the board. One that has stepped off keeps that
    // outside position and takes no further cells.
    if (GridFunctions::GetCell(level->board, from) != nullptr) {
      LeaveCell(from);
      // Heading Down from cell (2, 3), movingAxis (0, -1) becomes the board step (0, 1) and the
      // wagon takes (2, 4).
      currentPositionInArray = from + TrackDirections::BoardStep(movingAxis);
      if (GridData* cell = GridFunctions::GetCell(level->board, currentPositionInArray))
        cell->obstacle = ObstacleHandle(*this);
    }
  }
  // Both must be cleared before the engine is told below. It may start the next step within this
  // same call, and StartMovement hooks Move again only when WagonIsMoving is false and
  // moveConnection_ is zero.
  WagonIsMoving = false;
  if (moveConnection_) MoveCar.Disconnect(moveConnection_);
  moveConnection_ = 0;

  // These calls read currentPositionInArray, so they follow the change of cell. The heading comes
  // first because the mask and the new wagon depend on its axes.
  CheckRailwayDirection();
  TurnOnLastTileMask();
  AddWagons();

  TrainEngineScript* train = EngineScript.Get();
  if (train == nullptr) return;
  // The flag is cleared and the wagons still moving set it again in CheckIfWagonStopped. With
  // three wagons, the first two to arrive find it true and return; the third finds it false and
  // finishes the step.
  train->trainIsMoving = false;
  train->OnAllWagonsStop();
  if (train->trainIsMoving) return;  // another wagon is still on its way

  if (LevelStateManager* level = LevelStateManager::Instance()) {
    auto& moving = level->movingCars;
    // Takes out the id that CheckIfCanMove added for this step, before the check below may add it
    // again.
    auto found = std::find(moving.begin(), moving.end(), train->gameObject().GetInstanceID());
    if (found != moving.end()) moving.erase(found);
  }
  train->CallOnTrainMovementCheck();
}

// Combines with or, so a wagon at rest cannot wipe out the report of another that is still moving.
void TrainCarScript::CheckIfWagonStopped() {
  if (TrainEngineScript* train = EngineScript.Get()) train->trainIsMoving = train->trainIsMoving || WagonIsMoving;
}

// Can only set the flag; the engine clears it before asking. Track ahead of a single wagon is
// therefore enough to keep the whole train going.
void TrainCarScript::LookForRailway() {
  LevelStateManager* level = LevelStateManager::Instance();
  TrainEngineScript* train = EngineScript.Get();
  if (level != nullptr && train != nullptr && TrackDirections::TryGetTrack(level->board, AheadCell()))
    train->trainOnRailway = true;
}

void TrainCarScript::TurnOnLastTileMask() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  engine::Handle<BaseFlatObject> ahead;
  // Any flat object ahead, track or not, counts as the road going on.
  if (GridFunctions::TryGetFlatObject(level->board, AheadCell(), ahead)) return;
  engine::ObjectHandle mask;
  if (!TrackDirections::TryGetTrack(level->board, currentPositionInArray, nullptr, &mask)) return;
  // Remembered so that the engine's hide() can switch the mask off once the whole train is done.
  if (TrainEngineScript* train = EngineScript.Get()) train->lastMask = mask;
  if (engine::Object* shown = mask.Get()) shown->SetActive(true);
  if (engine::Renderer* picture = WagonRenderer()) picture->SetMaskInteraction(engine::SpriteMaskInteraction::VisibleInsideMask);
}

void TrainCarScript::Hide() {
  if (engine::Renderer* picture = WagonRenderer()) picture->SetEnabled(false);
  if (TrainEngineScript* train = EngineScript.Get(); train != nullptr && hideConnection_)
    train->OnHideTrain.Disconnect(hideConnection_);
  hideConnection_ = 0;
  // A wagon nobody sees blocks nobody: its cell is free again, and a car that stopped before it
  // drives on without waiting for the next tap. A turn under way sweeps the marked lines itself.
  LeaveCell(currentPositionInArray);
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  BaseState* waiting = level->WaitStateOfLevelType();
  if (level->currentState == waiting) {
    level->MovementCheckState.currentDirection = BoardDirection::Down;
    level->ResumeAfterBoardChange(&level->vfxState, &level->MovementCheckState);
  } else if (level->currentState == &level->vfxState && (level->nextState == nullptr || level->nextState == waiting)) {
    // While vfxState is current it is left to finish and only its successor is changed, and only
    // if that was unset or plain waiting.
    level->MovementCheckState.currentDirection = BoardDirection::Down;
    level->nextState = &level->MovementCheckState;
  }
}

// ---------------------------------------------------------------- looks

void TrainCarScript::PlayAnimation(BoardDirection, animationState state) {
  engine::Animator* animator = wagonAnimator.Get();
  if (state == animationState::Moving) {
    if (animator != nullptr) {
      animator->SetBool("IsMoving", true);
      animator->SetSpeed(movementAnimationSpeed);
    }
    return;
  }
  if (animator != nullptr) {
    animator->SetBool("IsMoving", false);
    animator->SetSpeed(randomIdleSpeed);
  }
  // The engine plays Idle when the train is blocked, so the sorting order is refreshed at such a
  // stop and not in every cell passed.
  SetLayer();
}

void TrainCarScript::SetLayer() {
  LevelStateManager* level = LevelStateManager::Instance();
  engine::Renderer* picture = WagonRenderer();
  if (level == nullptr || picture == nullptr) return;
  const engine::Vec2Int cell = GridFunctions::WorldToCell(transform().position(), CellSize());
  // The cell comes from the position in the world, not from currentPositionInArray. Orders run row
  // by row: with 6 columns, cell (2, 3) gets 2 + 3 * 6 = 20, so lower rows get higher orders.
  picture->SetSortingOrder(cell.x + cell.y * level->board.numberOfColumns());
}

void TrainCarScript::SetLayerToTutorial() { TutorialLayers::ToTutorial(WagonRenderer(), DefaultLayer, TutorialLayer); }

void TrainCarScript::SetLayerToNormal() { TutorialLayers::ToNormal(WagonRenderer(), DefaultLayer); }

// The skeleton wins when both are set; the result is null when the wagon has neither.
engine::Renderer* TrainCarScript::WagonRenderer() const {
  if (engine::SkeletonAnimation* skeleton = skeletalAnimation.Get()) return skeleton;
  return wagonSpriteRendere.Get();
}

engine::Vec2Int TrainCarScript::AheadCell() const {
  return currentPositionInArray + TrackDirections::BoardStep(movingAxis);
}

engine::Vec2Int TrainCarScript::BehindCell() const {
  return currentPositionInArray + TrackDirections::BoardStep(backRayAxis);
}

// Falls back from the engine to the level's reference cell and then to 1 by 1, so a step always
// has a length to work with.
engine::Vec2 TrainCarScript::CellSize() const {
  if (TrainEngineScript* train = EngineScript.Get()) return train->CellSize();
  LevelStateManager* level = LevelStateManager::Instance();
  if (engine::SpriteRenderer* reference = level ? level->baseGrid.Get() : nullptr) {
    const engine::Vec3 size = reference->bounds().size();
    return {size.x, size.y};
  }
  return {1.0f, 1.0f};
}
