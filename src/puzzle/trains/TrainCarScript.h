#pragma once
// One wagon of a train: the sheepdog or locomotive at its head, or a sheep or wagon behind. A
// wagon is the obstacle of its cell, so cars stop before it. It takes its heading from the track
// piece under it, moves one cell at a time on the fixed physics step, and the tail adds the next
// wagon behind itself while the train still has wagons to add and track lies behind.
//
// Every wagon of a train arrives in the same physics step. On arrival it leaves its old cell
// (only when the cell still names it: the wagon behind may already have moved in), takes the
// next one, turns on a bend and, the last of them to arrive, hands the train back to its engine,
// which goes on at once while the way is free.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Renderer.h"
#include "engine/core/Signal.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>
#include <vector>

class TrainEngineScript;

class TrainCarScript : public engine::Component, public IObstacle {
 public:
  enum class animationState : int { Idle = 0, Moving = 1 };

  engine::Handle<TrainEngineScript> EngineScript;  // the engine on the same object unless set
  std::string Wagon;                               // template key of the wagon added behind it
  BoardDirection Direction = BoardDirection::Down;  // Down, Left, Top or Right
  engine::Vec2Int movingAxis;                      // world step (y up) toward the cell ahead
  engine::Vec2Int backRayAxis;                     // world step toward the cell behind
  engine::Vec2Int currentPositionInArray;          // its cell
  bool isLastWagon = false;
  // Raised on every fixed physics step; Move listens while the wagon moves.
  engine::Signal<> MoveCar;
  float speed = 5.0f;        // world units per second
  engine::Vec3 destination;  // where the current move ends
  bool WagonIsMoving = false;

  // A sprite wagon has its picture here; a skeletal wagon has none and uses the skeleton.
  engine::Handle<engine::SpriteRenderer> wagonSpriteRendere;
  engine::Handle<engine::SkeletonAnimation> skeletalAnimation;  // also its mesh renderer
  std::string skeletonSkinName;
  engine::Handle<engine::Animator> wagonAnimator;
  std::vector<std::string> wagonAnimationControllers;  // one is picked at random
  float idleAnimationMinSpeed = 0.8f;
  float idleAnimationMaxSpeed = 1.2f;
  float movementAnimationSpeed = 1.0f;
  float randomIdleSpeed = 1.0f;
  std::string DefaultLayer;
  std::string TutorialLayer;

  // ---- the obstacle interface
  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  // Takes its place on the board (the first load-defaults raise after creation, no id check).
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

  // ---- the engine's events
  void PlayAnimation(BoardDirection direction, animationState state);
  void StartMovement();
  void CheckIfWagonStopped();
  void LookForRailway();
  void Hide();

  // ---- its own steps
  // Takes the heading of the track piece in its cell; nothing on any other cell.
  void CheckRailwayDirection();
  // Heading of a track value (0 to 11); 12 or more redoes the axes of the current heading.
  void SetWagonDirection(BoardDirection value);
  // The tail adds the next wagon behind itself when the engine still has one and track lies there.
  void AddWagons();
  // One physics step of the current move.
  void Move();
  // On the track's last piece, shows its mask and lets the wagon be seen only inside masks.
  void TurnOnLastTileMask();
  // Sorting order of the cell under the wagon.
  void SetLayer();

  // The renderer that shows the wagon: its sprite, or its skeleton.
  engine::Renderer* WagonRenderer() const;
  engine::Vec2Int AheadCell() const;
  engine::Vec2Int BehindCell() const;

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Arrive();
  void Connect(TrainEngineScript& engineScript);
  void Disconnect();
  engine::Vec2 CellSize() const;
  // Empties a cell's obstacle slot when it names this wagon.
  void LeaveCell(engine::Vec2Int cell);

  int moveConnection_ = 0;
  int animationConnection_ = 0;
  int startConnection_ = 0;
  int stopConnection_ = 0;
  int railwayConnection_ = 0;
  int hideConnection_ = 0;
  bool listeningForLoad_ = false;
};
