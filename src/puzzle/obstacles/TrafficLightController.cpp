/*
 * Counts the lights still showing red and starts the removal of all of them when the last one
 * turns green.
 */
#include "puzzle/obstacles/TrafficLightController.h"

#include "puzzle/obstacles/TrafficLight.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"

#include <algorithm>

void TrafficLightController::Awake() {
  // A second controller destroys its own object and leaves instance_ with the first; OnDestroy
  // makes the same check.
  if (instance_.IsValid() && instance_.Get() != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void TrafficLightController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

void TrafficLightController::LightTurnedGreen(int lightInstanceId) {
  // With ids 5 and 8 red, 5 turning green leaves 8 and nothing more happens; 8 turning green then
  // empties the list.
  if (auto red = std::find(redLights.begin(), redLights.end(), lightInstanceId); red != redLights.end())
    redLights.erase(red);
  if (redLights.empty()) RemoveTrafficLights();
}

void TrafficLightController::RemoveTrafficLights() {
  // Iterating a copy keeps the loop valid if a handler changes trafficLights meanwhile.
  const std::vector<engine::Handle<TrafficLight>> lights = trafficLights;
  for (const engine::Handle<TrafficLight>& light : lights)
    if (TrafficLight* shown = light.Get()) EventBroker::CallDestroyAnimation(shown->gameObject().handle());
}
