#pragma once
// An obstacle that breaks when cars of a colour run stand next to it (cones, barriers and the
// like).
//
// While enabled and not yet placed it listens to OnSetDefaultValuesOnLoad; it takes the next raise
// without looking at the id, writes itself into its cell's obstacle slot, takes its direction and
// sorting order and stops listening. Its stages and breaking come with the obstacles' behaviour.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/events/EventBrokerTypes.h"

#include "foundation/data/LevelData.h"

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SpriteRenderer.h"

#include <string>

class DynamicObstacle : public engine::Component, public IObstacle {
 public:
  BoardDirection Direction = BoardDirection::Down;
  engine::Vec2Int obstaclePositionInArray;
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;

  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

 // ---- the end of the piece
  bool isObjecttive = false;
  Ulvren::LevelData::Objective typeOfObjective = Ulvren::LevelData::Objective::None;
  bool moveObjectAnimationInKeyFrame = false;  // the objective icon flies at the clip's key frame
  bool disableObjectAtTheEnd = false;           // switch `obstacle` off instead of releasing it
  bool useAnimatorForDestruction = false;       // the end is the animator's "Destroy" clip
  engine::ObjectHandle obstacle;                // what is taken away at the end; none: the piece stays
  engine::Handle<engine::Animator> animator;
  std::string destructionSoundName;

  // Plays the end sound, then takes the piece away: switches `obstacle` off, or shrinks and
  // releases its own object, or (with the animator) plays "Destroy", holding the turn with one
  // "DestroyAnimation" entry until the clip's key frame.
  void DestroyWithEffect();
  // The destruction clip's key frame: ends this piece's "DestroyAnimation" entry and takes the
  // piece away.
  void DestroyInKeyFrame();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  void FreeCell();
  bool placed_ = false;
  bool destroyAnimationPending_ = false;
};
