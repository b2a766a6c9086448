#pragma once
// Snow, the piece of the Ice objective. It lies on its cell until OnDestroSnow names it: it then
// shows 50 points and plays its "End" animation, holding the turn loop under "SnowDestruction"
// until the clip ends the effect and destroys the snow (its ObjectiveDestruction counts the Ice
// objective). A second raise for the same snow does nothing. When it goes it empties its cell's
// flat-object slot and ends its effect if the clip did not.
//
// Clip events on its object: "RemoveFromVFX" (string: the effect name) and, through its
// ObjectiveDestruction, "DestroyObjective" (float: the delay).

#include "puzzle/cells/BaseFlatObject.h"

#include "engine/animation/Animator.h"

class Snow : public BaseFlatObject {
 public:
  // Points shown when the snow melts.
  static constexpr int kMeltScore = 50;
  static constexpr const char* kEffect = "SnowDestruction";

  engine::Handle<engine::Animator> animator;  // the object's own animator unless set

  void DestroySnow(int instanceID);
  // The clip's end of an effect: one entry of `vfxName` leaves the effect list.
  void RemoveFromVFX(const std::string& vfxName);
  bool isMelting() const { return melting_; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool melting_ = false;  // "SnowDestruction" is in the effect list for this snow
  bool listening_ = false;
};
