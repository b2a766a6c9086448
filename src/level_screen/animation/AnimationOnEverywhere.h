#pragma once
// The general animation of the interface's screens, buttons and icons. When its object is shown
// it starts what its settings select: its panels grow in from nothing, one of nine pulses, a
// jump, a rocking turn, a move to a target, and the delayed showing or hiding of two objects;
// every frame it may spin its object. It gives a screen its closing: `CloseButton` shrinks one
// element away and then hides the screen (a popup or modal of the screen coordinator is closed
// through the coordinator, so the next one in its queue shows). While shown it can sit on the
// back-button stack.
//
// Times are seconds, scales local scale factors, angles degrees. Routines belong to the object
// and stop when it is hidden; tweens already started run to their end.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/time/Routine.h"

#include <functional>
#include <vector>

class AnimationOnEverywhere : public engine::Component {
 public:
  enum class AnimationScaleType : int {
    none = 0, Vigil_1_ScaleCar = 1, Vigil_2_ScaleCar = 2, Vigil_3_ScaleCar = 3, Vigil_4_ScaleButton = 4,
    Vigil_5_ScaleButton = 5, Vigil_6_Scale = 6, Vigil_7_Scale = 7, vigil_8_Scale = 8, vigil_Map_Button = 9
  };
  enum class loopScale : int { False = 0, True = 1 };

  bool closeWithBackButton = false;
  AnimationScaleType Vigil_Scale = AnimationScaleType::none;
  loopScale LoopScale = loopScale::False;
  float Vigil_StartTime = 0;
  float Vigil_Time = 0.5f;
  float Vigil_TimeSwitch = 0;  // half of Vigil_Time, set on every showing
  float Vigil_DelayTime = 0;

  bool EnableJump = false;
  bool RectTransFormJump = false;
  bool JumpLoop = false;
  float JumpStartTime = 0;
  float JumpDelayStart = 0;
  float JumpSpeed = 0.3f;
  float Move = 10;
  float JumpDelayEnd = 0;

  bool EnableRotate = false;
  bool DoubleRotate = false;
  bool RotateLoop = false;
  float RotateDelay = 0;
  float RotateTime = 0;
  float RotateSpeed = 0.3f;
  float RotateRate = 10;

  bool MoveAnimation = false;  // cleared once the move has started
  bool rectTransForm = false;
  float MoveTime = 0.5f;
  engine::ObjectHandle itemTransform;

  bool AutoRotate = false;
  float AutoRotateSpeed = 0;

  bool EnableAfterThis = false;
  float EnableTime = 0;
  engine::ObjectHandle EnableThisObject;
  bool DisableAfterThis = false;
  float DisableTime = 0;
  engine::ObjectHandle DisableThisObject;

  // Element 0: what closing hides; element 1: what shrinks while closing.
  std::vector<engine::ObjectHandle> PanelsForClose;
  float CloseAnimationTime = 0.2f;
  // Interface objects that grow from nothing when shown, one tween per entry of `times`.
  std::vector<engine::ObjectHandle> Panels;
  std::vector<float> times;
  // The screen's own closing work (its state, what shows again behind it), run in place of the
  // hiding once the shrink is over; it hides or closes the screen itself.
  std::function<void()> onClosed;

  // A popup's opening and closing: `panel` grows in whenever `screen` shows; closing shrinks it
  // away and then closes `screen` (through `onClose` when given). The back key closes it too
  // when `withBackKey`.
  static constexpr float popupOpenTime = 0.3f, popupCloseTime = 0.2f;
  static AnimationOnEverywhere& ForPopup(engine::Object& screen, engine::Object& panel, bool withBackKey,
                                         std::function<void()> onClose = {});

  // Plays "CLICK-1" and closes the screen: the shrink, a wait as long, then the hiding. Settings
  // with fewer than two closing elements are refused with a log line.
  void CloseButton();

  // The pulse cycle's two scales of variants 1 to 6.
  static engine::Vec3 PulseA(AnimationScaleType type);
  static engine::Vec3 PulseB(AnimationScaleType type);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Routine OpenAnimation();
  engine::Routine VigilScale(AnimationScaleType type);
  engine::Routine VigilRelative(AnimationScaleType type);
  engine::Routine VigilMapButton();
  engine::Routine Jump();
  engine::Routine Rotate();
  engine::Routine ObjectiveMoveToUpPanelAnimation();
  engine::Routine StartAfterThis();
  engine::Routine StopAfterThis();
  engine::Routine CloseAnimation();
};
