#pragma once
// A traffic light on the board: it blocks its cell and switches between red and green each time
// its NearbyDestruction fires (a run next to it). It starts red. While any light of the level is
// red all of them stay; the moment every light is green, the controller takes them all away at
// once and the cars slide again, starting with the Down sweep.
//
// Every change of colour, the first red at creation too, pulses the light
// (StartobjectiveScaleAnimation) and plays its change sound. It takes its cell from the next
// OnSetDefaultValuesOnLoad after it is made, whatever the id, and then stops listening.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class NearbyDestruction;

class TrafficLight : public engine::Component, public IObstacle {
 public:
  enum class TrafficLightState { RedLight = 0, GreenLight = 1 };

  // The object's own components unless set.
  engine::Handle<NearbyDestruction> nearbyDestructionScript;
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  engine::SpriteRef greenLight;
  engine::SpriteRef redLight;
  engine::Vec2Int obstaclePositionInArray;
  std::string DefaultLayer;
  std::string TutorialLayer;
  std::string ChangingSoundName = "CAR-CLICK";

  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

  TrafficLightState currentState() const { return currentState_; }
  // Shows the state, pulses and sounds; green may let the controller take the lights away.
  void SetCurrentState(TrafficLightState state);
  void GoToState(TrafficLightState state) { SetCurrentState(state); }
  // Red becomes green and green red.
  void ChangeLightColor();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  int connection_ = 0;
  TrafficLightState currentState_ = TrafficLightState::RedLight;
};
