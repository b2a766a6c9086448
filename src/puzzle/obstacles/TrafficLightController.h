#pragma once
// The level's one traffic-light controller: it keeps the lights and takes them all away once all
// are green. The level builder makes it before the first light. The first one becomes the
// instance; a later one removes its whole object.
//
// redLights holds the id of each light showing red (a light turning green takes out one entry of
// its id; an id not there changes nothing). When a light turns green and no red one is left,
// every light is shrunk and released (StartDestroyAnimation), in the order they were made.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

class TrafficLight;

class TrafficLightController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static TrafficLightController* instance() { return instance_.Get(); }

  std::vector<engine::Handle<TrafficLight>> trafficLights;  // in the order they were made
  std::vector<int> redLights;                               // ids of the lights showing red

  // A light turned green: takes one entry of its id out of redLights, and takes the lights away
  // when none is red.
  void LightTurnedGreen(int lightInstanceId);
  void RemoveTrafficLights();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<TrafficLightController> instance_;
};
