#pragma once
// The scene of the Accident objective. From its first frame it plays its "Attack" animation at
// random intervals of 4 to 9 whole seconds for as long as it lives. Each OnChangeAccidentLevel
// that names its object lowers its accident level by one; when the level reaches 0 it credits the
// objective through the level screen, shows 700 points and two satisfied reactions (at its right
// and left reaction points, on markers that go after 2 s) and destroys itself.

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

class AccidentScript : public engine::Component {
 public:
  static constexpr int kClearedScore = 700;
  static constexpr float kMarkerSeconds = 2.0f;

  int accidentLevel = 1;  // how many hits the accident takes
  engine::Handle<engine::Animator> accidentAnimator;  // the object's own animator unless set
  engine::ObjectHandle rightReactionPoint, leftReactionPoint;

  void Attack();
  void ChangeAccidentLevel(int AccidentIndex);

  // The source of the attack intervals: the program-wide one unless set.
  void SetRandom(engine::Random* random) { random_ = random; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ScheduleAttack();
  engine::Random& Rng() { return random_ ? *random_ : engine::Random::Global(); }
  engine::Random* random_ = nullptr;
  bool listening_ = false;
};
