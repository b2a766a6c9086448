/*
 * Decides when a train takes its next step and when it is finished. CheckIfCanMove is reached in
 * two ways: from the EventBroker at a turn start, and through the train's own OnTrainMovementCheck
 * once the last wagon has arrived. The wagons do the moving and answer through the shared flags
 * trainIsMoving and trainOnRailway. A nonzero ownCheck_ means the train can still run, while
 * onBus_ tells whether turn starts are heard.
 */
#include "puzzle/trains/TrainEngineScript.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"
#include "puzzle/car/CarController.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

void TrainEngineScript::Awake() {
  if (!trainCarScript.IsValid()) trainCarScript = engine::MakeHandle(GetComponent<TrainCarScript>());
  LevelStateManager* level = LevelStateManager::Instance();
  if (!baseGridCell.IsValid() && level != nullptr) baseGridCell = level->baseGrid;

  // The wagons are made from a template kept loaded for the level's life.
  if (TrainCarScript* first = trainCarScript.Get(); first != nullptr && !first->Wagon.empty()) {
    engine::AssetHandle<engine::ObjectTemplate> wagon = engine().assets().LoadAsync<engine::ObjectTemplate>(first->Wagon);
    if (level != nullptr) level->loadedAssets.push_back(wagon);
  }
  ownCheck_ = OnTrainMovementCheck.Connect([this] { CheckIfCanMove(); });
  ListenToBus(true);
}

void TrainEngineScript::Start() {
  // The level builder writes the level's wagon count after placing the engine.
  if (LevelStateManager* level = LevelStateManager::Instance()) numberOfWagons = level->numberOfWagons;
}

void TrainEngineScript::OnDestroy() {
  if (ownCheck_) OnTrainMovementCheck.Disconnect(ownCheck_);
  ownCheck_ = 0;
  ListenToBus(false);
  // A train that goes while moving no longer holds up the turn.
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    auto& moving = level->movingCars;
    auto found = std::find(moving.begin(), moving.end(), gameObject().GetInstanceID());
    if (found != moving.end()) moving.erase(found);
  }
}

void TrainEngineScript::ListenToBus(bool on) {
  // Prevents a double subscription, which would run the check twice in one turn start.
  if (on == onBus_) return;
  if (on) EventBroker::OnTrainMovementCheck.Subscribe(this, &TrainEngineScript::CheckIfCanMove);
  else EventBroker::OnTrainMovementCheck.Unsubscribe(this, &TrainEngineScript::CheckIfCanMove);
  onBus_ = on;
}

void TrainEngineScript::CheckIfCanMove() {
  LevelStateManager* level = LevelStateManager::Instance();
  TrainCarScript* first = trainCarScript.Get();
  if (level == nullptr || first == nullptr) return;
  const engine::Vec2Int ahead = first->AheadCell();

  engine::Handle<Tiles> tile;
  // A missing tile credits the objective but does not stop the train, which rolls on while nothing
  // blocks it. The flag keeps later steps from crediting it again.
  if (!GridFunctions::TryGetTile(level->board, ahead, tile) && !objectiveDone) {
    objectiveDone = true;
    TrainMovementEnd();
  }

  ObstacleHandle obstacle;
  engine::Handle<CarController> car;
  if (GridFunctions::TryGetObstacle(level->board, ahead, obstacle) || GridFunctions::TryGetCar(level->board, ahead, car)) {
    if (!playSoundGroup) EventBroker::CallStopSound(moveSound);
    OnSetWagonAnimation(BoardDirection::Down, TrainCarScript::animationState::Idle);
    return;  // blocked: tried again at the next turn start
  }

  // Turn starts are not heard during a step, or a second move could begin on top of this one.
  // CallOnTrainMovementCheck joins the bus again.
  ListenToBus(false);
  OnTrainMovementStart();
  // One entry for each step, matched by the single erase in TrainCarScript::Arrive.
  level->movingCars.push_back(gameObject().GetInstanceID());
  trainIsMoving = true;
  level->GoToState(&level->transitionState, nullptr);
  // A sound group is played anew for each step. The single sound is not started again once
  // TrainMovementEnd has stopped it.
  if (playSoundGroup) EventBroker::CallPlaySoundGroup(moveSound);
  else if (!objectiveDone) EventBroker::CallPlaySound(moveSound);
  OnSetWagonAnimation(BoardDirection::Down, TrainCarScript::animationState::Moving);

  // Cleared before the wagons are asked, because LookForRailway can only set it. They have not
  // changed cells yet, so they look at the cells this step leads into.
  trainOnRailway = false;
  OntrainOutOFRailway();
  if (!trainOnRailway) {
    // Off the track: this step still runs to its end, and then the train is done.
    if (ownCheck_) OnTrainMovementCheck.Disconnect(ownCheck_);
    ownCheck_ = 0;
    ListenToBus(false);
    engine::Log::Info("train stoped");
    StartRoutine([this] { return hide(); });
  }
}

void TrainEngineScript::CallOnTrainMovementCheck() {
  // Dropping ownCheck_ removes the engine's own listener. With the signal empty, the train neither
  // moves on nor hears turn starts again.
  if (OnTrainMovementCheck.size() == 0) return;
  // Joined before the check because a blocked train must hear the next turn start; a train free to
  // move leaves the bus again inside the check.
  ListenToBus(true);
  OnTrainMovementCheck();
}

void TrainEngineScript::TrainMovementEnd() {
  if (!playSoundGroup) EventBroker::CallStopSound(moveSound);
  if (!finishSound.empty()) EventBroker::CallPlaySound(finishSound);
  const engine::Vec3 at = transform().position();
  EventBroker::CallMoveObjectAnimation(at, type, 1);
  EventBroker::CallShowScoreNumberAtLocation(kObjectiveScore, at, engine::Color::white());
}

engine::Routine TrainEngineScript::hide() {
  co_await engine::WaitForSeconds(1.0);
  // Read after the wait, so this is the mask stored by the latest wagon to reach the road's end.
  if (engine::Object* mask = lastMask.Get()) mask->SetActive(false);
  OnHideTrain();
}

void TrainEngineScript::CallOnTrainMovementStart() {
  if (OnTrainMovementStart.size() > 0) OnTrainMovementStart();
}

void TrainEngineScript::CallOnAllWagonsStop() {
  if (OnAllWagonsStop.size() > 0) OnAllWagonsStop();
}

void TrainEngineScript::CallOnSetWagonAnimation(BoardDirection direction, TrainCarScript::animationState state) {
  if (OnSetWagonAnimation.size() > 0) OnSetWagonAnimation(direction, state);
}

void TrainEngineScript::CallOnHideTrain() {
  if (OnHideTrain.size() > 0) OnHideTrain();
}

engine::Vec2 TrainEngineScript::CellSize() const { return GridFunctions::CellSizeOf(baseGridCell.Get()); }
