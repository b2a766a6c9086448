#pragma once
// A start point on the board, where the player's cars drive in facing its direction.
//
// Made by the level builder, it takes the next OnSetDefaultValuesOnLoad (or the tutorial variant)
// without looking at the id, writes itself into its cell's startPoint, shows the picture of its
// direction and stops listening to both.
//
// Car entry: after a tap the wait state asks the start point for the next car (the reward slot
// when it names a template, else the queue head). The start point has the level screen fly a
// trail in that car's colours to itself (SetCarTrail); when the trail arrives it creates the car
// on its own cell, facing its direction, and starts the movement sweep in that direction. While
// a trail is on its way (LevelStateManager::waitForInputState.gotTheInput) every start point
// refuses further taps, so exactly one car enters per trail.
//
// Tutorial steps use the pulse (Highlight/ResetHighlight), the tutorial drawing layer and the
// shadow-car hint: a shadow of the next car slides from the start point to the cell before the
// first car or obstacle on its line, 0.67 s after the hint starts and then every 1.67 s, and is
// hidden 0.2 s after each slide, until the level screen destroys it.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/time/Routine.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>
#include <vector>

class LevelStateManager;

class StartPoint : public engine::Component {
 public:
  BoardDirection Direction = BoardDirection::Down;  // the way entering cars drive
  engine::Vec2Int positionInArray;
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> startPointSpriteRenderer;
  // Pictures for the directions; driving right shows the right-to-left one mirrored.
  engine::SpriteRef topToBottomSprite, bottomToTopSprite, rightToLeftSprite;
  // Template key of the hint's shadow car, and the seconds of one slide.
  std::string shadowCar;
  float shadowCarSpeed = 0.8f;
  bool useForTutorial = false;
  // The shadow car the hint shows now; the level screen destroys it when the step is reset.
  engine::Handle<engine::SpriteRenderer> lastShadowCar;
  // A tutorial pointer object shown at the start point, if any.
  engine::ObjectHandle toturialPointer;
  std::string DefaultLayer;
  std::string TutorialLayer;

  // Seconds from the hint's start to its first slide, and between two slides.
  static constexpr float kFirstSlideDelay = 0.6666667f;
  static constexpr float kSlideEvery = 1.6666667f;

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray, int spriteOrder);
  void SetToturialStartPointDefaultValuesOnLoad(int instanceID, BoardDirection direction, int spriteOrder,
                                                const std::vector<int>& useAtMoveNumber);
  // Picture, mirroring and tag of the direction; a value outside Down..Right changes nothing.
  void SetDirection();
  void SetLayerToTutorial();
  void SetLayerToNormal();

  // First half of an entry, after a valid tap: nothing while a trail is on its way; otherwise
  // "CAR-CLICK", the next-car panel emptied and the trail sent. True when the trail was sent.
  bool CallForCarInstantiationParticle();
  // The same for the tutorial's marked start point: a start point without useForTutorial
  // refuses; the tutorial step is reset (ResetTutorialSettings) before the trail is sent.
  bool CallForCarInstantiationParticleOnTutorial();
  // Second half, when the trail arrives: the car is made on the start point's cell, the moves
  // drop by one and the movement sweep starts in the start point's direction.
  void InstantiateCar();

  // The hint, for the start point whose object id is `instanceID`.
  void ShowShadowCar(int instanceID);
  // One slide of the hint after `delay` seconds; each slide starts the next one.
  engine::Routine shadowCarAnimation(float delay, engine::Vec3 shadowDestination);
  // Where the hint's shadow car stops: the cell before the first car or obstacle on the start
  // point's line (holes do not stop the walk). False when nothing blocks the line or no board
  // cell lies before the blocker.
  bool ShadowDestination(engine::Vec3& destination) const;

  // The pulse: up to 1.4 times the unit scale in 0.5 s and back, for as long as it runs.
  void Highlight();
  // Stops the pulse and scales back to 1 in 0.5 s.
  void ResetHighlight();
  void DestroyToturialPointer();

  // The template of the car that enters next: the reward slot when it names a template, else
  // the queue head; "" when there is none.
  static std::string EnteringCar(const LevelStateManager& level, bool* fromReward = nullptr);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void LeaveLoadEvents();
  // The end of both load handlers: direction, picture, sorting order, and no more load events.
  void TakeLook(BoardDirection direction, int spriteOrder);
  bool SendTrail();
};
