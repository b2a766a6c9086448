#pragma once
// The level's one missile controller: it counts the armed missiles and launches them. The level
// builder makes it before the first missile. The first one becomes the instance; a later one
// removes its whole object.
//
// Missiles join missileScripts in the order they are made. When an arming brings the count of armed
// missiles to the number of missiles, the launch starts: after takeOffDellay seconds "Missile"
// enters the effect registry, each missile in turn waits takeOffOffset seconds and takes off, and
// the entry ends after the last. The launch starts once; the wait before it holds no entry, so a
// turn may go on meanwhile. A missile taken off the board in another way before the last arming
// keeps the launch from ever starting.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"

#include <vector>

class Missile;

class MissileController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static MissileController* instance() { return instance_.Get(); }

  std::vector<engine::Handle<Missile>> missileScripts;  // in the order they were made
  float takeOffDellay = 0.5f;                            // seconds from the last arming to the launch
  float takeOffOffset = 0.25f;                           // seconds before each missile leaves

  int numberOfActivatedMissiles() const { return numberOfActivatedMissiles_; }
  // Stores the count; a count equal to the number of missiles starts the launch.
  void SetNumberOfActivatedMissiles(int value);

  bool launched() const { return launched_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine TakeOff();

  static inline engine::Handle<MissileController> instance_;
  int numberOfActivatedMissiles_ = 0;
  bool launched_ = false;
};
