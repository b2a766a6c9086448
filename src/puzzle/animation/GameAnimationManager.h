#pragma once
// The level's animation service for board pieces: the shrink-and-release of every car or obstacle
// leaving the board, the breathing squash of idle cars, the conversion of the moves left into
// score after a win and the one-by-one adding of moves. While its effects run it holds the turn
// loop through LevelStateManager::activeVFX ("CarDestroyAnimation" per removed piece,
// "AddingMoves" while moves are added).
//
// It listens to StartDestroyAnimation, StartSpawnAnimation, PlayCarBreathingAnimation and
// PlayCarToScoreAnimation from when it is enabled until it is destroyed. The conversion is driven
// from outside: the win ribbon's clip raises the first step, and each converted car's clip lowers
// carLimit, credits the car and raises the next step; the manager only shows one car per step and
// ends the conversion (OnCarToScoreAnimationEnd) once no move is left. On the first levels (index
// 8 or less) the moves left go to the score at once: 300 each.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

class GameAnimationManager : public engine::Component {
 public:
  // Levels up to this index convert their moves left at once.
  static constexpr int kLastInstantConversionLevel = 8;
  static constexpr int kScorePerMoveLeft = 300;

  // ---- set with the level scene
  engine::Handle<engine::Animator> carToScoreAnimator;  // its object is switched on for each car
  std::vector<std::string> carToScoreCarSprites;        // sprite keys; one picked per car
  std::vector<engine::Color> carToScoreColors;          // score-text colour of the picture of that index
  engine::Handle<engine::Image> carToScoreCarImage;
  engine::Handle<engine::Text> ScoreText;
  engine::ObjectHandle backgroundCover;
  engine::ObjectHandle movesText;  // the moves counter that pulses
  float movesTextChangeSpeed = 0.5f;

  int moveCounter = 0;  // cars converted so far in this level

  // ---- bus handlers
  void StartCarDestroyAnimation(const bus::SceneObject& car);
  void StartCarSpownAnimation(const bus::SceneObject& car);
  void PlayCarBreathingAnimation(const bus::SceneObject& car);
  void PlayCarToScoreAnimation();

  // Adds `amount` moves one at a time, pulsing the moves counter (a target of clip events).
  void AddCarToCarList(int amount);
  // The scale pulse of an objective or obstacle.
  void StartScaleAnimation(const bus::SceneObject& Obstacle);

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine CarDestroyAnimation(engine::ObjectHandle car);
  engine::Routine CarHitAnimation(engine::ObjectHandle car);
  engine::Routine PlayAddCarToCarList(int amount);
  void Listen(bool on);
  // Removes a piece through the asset service (or destroys it when the service did not make it).
  void Release(const engine::ObjectHandle& piece);
};
