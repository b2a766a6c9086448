#pragma once
// The helipad of the Helicopter objective: a flat object whose zone is its cell and the cells to
// the right, below and below-right of it. At every turn start (OnHelipadCheck) it looks at the
// zone; once no car and no obstacle stands on any of the four cells the helicopter lands: the
// four cells become obstacles, the turn loop waits under "Helicopter" for the landing (the number
// of clips playing on the helicopter's animator, plus half a second), and then the helipad shows
// 375 points and a satisfied reaction and credits the objective through the level screen. It
// lands at most once.

#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/obstacles/IObstacle.h"

#include "engine/animation/Animator.h"

#include <array>

class Helipad : public BaseFlatObject, public IObstacle {
 public:
  static constexpr int kLandingScore = 375;
  static constexpr const char* kEffect = "Helicopter";

  engine::ObjectHandle helicopter;  // hidden until the landing
  engine::Handle<engine::Animator> helicopterAnimator;
  engine::Handle<engine::SpriteRenderer> helipadSpriteRenderer;
  engine::Handle<engine::SpriteRenderer> helicopterSpriteRenderer;
  engine::Vec2Int currentPossitionInArray;  // the zone's top-left cell
  std::string helipadDefaultLayer, helipadTutorialLayer, helicopterDefaultLayer, helicopterTutorialLayer;

  void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                              int spriteOrder) override;
  // The turn start's look at the zone.
  void ZoneCheck();
  void ObjectiveDone();
  // Writes the helipad as the obstacle of the four zone cells.
  void addObstacleToArray();
  void OnEndOfAnimation();
  void SetLayerToTutorial() override;
  void SetLayerToNormal() override;

  // The zone's cells: (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1).
  std::array<engine::Vec2Int, 4> Zone() const;
  bool hasLanded() const { return landed_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool checking_ = false;  // subscribed to OnHelipadCheck
  bool landed_ = false;
  bool landing_ = false;   // "Helicopter" is in the effect list for this helipad
};
