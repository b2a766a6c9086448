/*
 * Blocks a cell and flips between red and green on each OnDestruction signal. Awake connects to
 * the NearbyDestruction, shows red and joins the TrafficLightController's list; the load event
 * then supplies the cell. Colour changes go through SetCurrentState, which keeps the controller's
 * redLights up to date, and the controller starts the removal once no red is left. OnDestroy frees
 * the cell and restarts the movement sweep.
 */
#include "puzzle/obstacles/TrafficLight.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/obstacles/NearbyDestruction.h"
#include "puzzle/obstacles/TrafficLightController.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"

void TrafficLight::Awake() {
  if (!nearbyDestructionScript.IsValid())
    nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  if (!spriteRenderer.IsValid()) spriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  Listen(true);
  if (NearbyDestruction* watch = nearbyDestructionScript.Get())
    connection_ = watch->OnDestruction.Connect([self = engine::MakeHandle(this)] {
      if (TrafficLight* light = self.Get()) light->ChangeLightColor();
    });
  SetCurrentState(TrafficLightState::RedLight);
  if (TrafficLightController* controller = TrafficLightController::instance())
    controller->trafficLights.push_back(engine::MakeHandle(this));
  else
    engine::Log::Warning("a traffic light was made with no traffic-light controller in the level");
}

void TrafficLight::Listen(bool on) {
  // Unsubscribing first keeps it to one subscription however often Listen(true) is called.
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &TrafficLight::SetDefaultValuesOnLoad);
  if (on) EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &TrafficLight::SetDefaultValuesOnLoad);
}

void TrafficLight::SetDefaultValuesOnLoad(int, BoardDirection, engine::Vec2Int positionInArray, int spriteOrder) {
  obstaclePositionInArray = positionInArray;
  // The watcher needs the same cell, since it is the one that reacts to runs next to the light.
  if (NearbyDestruction* watch = nearbyDestructionScript.Get()) watch->currenPossitionInArray = positionInArray;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, positionInArray) : nullptr)
    cell->obstacle = ObstacleHandle(*this);
  else
    engine::Log::Warning("a traffic light was placed off the board at {},{}", positionInArray.x, positionInArray.y);
  if (engine::SpriteRenderer* picture = spriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  Listen(false);
}

void TrafficLight::SetCurrentState(TrafficLightState state) {
  EventBroker::CallobjectiveScaleAnimation(gameObject().handle());
  EventBroker::CallPlaySound(ChangingSoundName);
  engine::SpriteRenderer* picture = spriteRenderer.Get();
  TrafficLightController* controller = TrafficLightController::instance();
  // Stored before the controller is told, because LightTurnedGreen can start the removal of all
  // lights within this call.
  currentState_ = state;
  if (state == TrafficLightState::GreenLight) {
    if (picture) picture->SetSprite(greenLight);
    if (controller) controller->LightTurnedGreen(GetInstanceID());
  } else {
    if (picture) picture->SetSprite(redLight);
    if (controller) controller->redLights.push_back(GetInstanceID());
  }
}

// Strict alternation keeps redLights balanced: each red adds this light's id once and the green
// that follows takes it out.
void TrafficLight::ChangeLightColor() {
  SetCurrentState(currentState_ == TrafficLightState::RedLight ? TrafficLightState::GreenLight
                                                               : TrafficLightState::RedLight);
}

void TrafficLight::OnDestroy() {
  Listen(false);
  if (connection_ != 0)
    if (NearbyDestruction* watch = nearbyDestructionScript.Get()) watch->OnDestruction.Disconnect(connection_);
  connection_ = 0;
  LevelStateManager* level = LevelStateManager::Instance();
  // A light going with a finished level starts no sweep.
  if (level == nullptr || level->currentState == &level->finishState) return;
  // The slot is cleared only while it still names this light, so an obstacle that has since taken
  // the cell is left alone.
  if (GridData* cell = GridFunctions::GetCell(level->board, obstaclePositionInArray);
      cell && cell->obstacle.instanceId() == GetInstanceID())
    cell->obstacle.Reset();
  // The cell is freed and marked before the state change, so the sweep that follows already finds
  // it open.
  GridFunctions::MarkAsMovable(level->board, obstaclePositionInArray);
  level->MovementCheckState.GoToClockwiseState(BoardDirection::Down);
  level->GoToState(&level->vfxState, &level->MovementCheckState);
}

void TrafficLight::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(spriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void TrafficLight::SetLayerToNormal() { TutorialLayers::ToNormal(spriteRenderer.Get(), DefaultLayer); }
