#pragma once
// An obstacle that breaks in stages when colour runs form beside it: cones, crashed cars, the
// wrecked car, gate posts, tarps and sleep marks.
//
// Placement: while enabled and not placed it listens to OnSetDefaultValuesOnLoad; it takes the
// next raise without looking at the id, writes itself into its cell's obstacle slot (and the cell
// into its NearbyDestruction), takes its direction and sorting order and stops listening.
//
// Stages: `sprites` holds the pictures, the last entry showing. Each firing of its
// NearbyDestruction drops one picture (with the change score and the scale pulse or the change
// clip); the firing that finds one picture left is the last stage: the objective icon and the
// satisfied reaction of an objective piece, the destruction score, then the piece's removal when
// `obstacle` is set. Later firings no longer reach it.
//
// Removal: switched off, shrunk and released by the level's animation service, or played by the
// animator's "Destroy" clip, whose key frame calls DestroyInKeyFrame; that clip holds one
// "DestroyAnimation" entry in the effect registry, which goes at the key frame or, at the latest,
// when the obstacle is destroyed.
//
// Freeing the cell: when it is disabled or destroyed after placement it empties its cell's slot
// (only while the slot still names it), marks the cell movable and sends the level to the effects
// wait with the Down sweep to follow, so the cars slide into the freed cell. A disabled obstacle
// listens for a new placement when it is enabled again.

#include "puzzle/obstacles/IObstacle.h"

#include "foundation/data/LevelData.h"
#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>
#include <vector>

class NearbyDestruction;

class DynamicObstacle : public engine::AnimationEventReceiver, public IObstacle {
 public:
  static constexpr const char* kDestroyAnimation = "DestroyAnimation";

  Ulvren::CarColor targetColor = Ulvren::CarColor::None;  // copied from the NearbyDestruction
  BoardDirection Direction = BoardDirection::Down;
  engine::Vec2Int obstaclePositionInArray;
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;
  // The component that breaks it: the object's own unless set.
  engine::Handle<NearbyDestruction> nearbyDestructionScript;
  bool isObjecttive = false;
  Ulvren::LevelData::Objective typeOfObjective = Ulvren::LevelData::Objective::None;
  int destructionScore = 0;  // credited when the last stage breaks
  int changingScore = 0;     // credited when a stage is lost
  engine::Color scoreColor = engine::Color::white();
  bool enableReaction = false;
  bool disableObjectAtTheEnd = false;
  engine::ObjectHandle obstacle;  // removed at the end; none: the piece stays
  std::vector<engine::SpriteRef> sprites;
  engine::Handle<engine::Animator> animator;
  bool useAnimatorForChanging = false;
  bool useTrigger = false;
  bool useAnimatorForDestruction = false;
  bool useChangingAnimationOnDestroy = false;
  bool moveObjectAnimationInKeyFrame = false;
  std::string ChangingSoundName;
  std::string destructionSoundName;

  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);

  // One firing of the NearbyDestruction.
  void ChangeObstacle();
  void PlayChangingEffect();
  void DestroyWithEffect();
  // The key frame of the destruction clip.
  void DestroyInKeyFrame();

  bool placed() const { return placed_; }
  // The last stage has broken; later firings change nothing.
  bool broken() const { return broken_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Listen(bool on);
  void ListenToDestruction(bool on);
  void FreeCell();
  engine::Vec3 Position() const { return transform().position(); }

  bool placed_ = false;
  bool broken_ = false;
  int destructionConnection_ = 0;
  engine::Handle<NearbyDestruction> connectedTo_;
  int pendingDestroyAnimations_ = 0;  // "DestroyAnimation" entries added and not yet removed
};
