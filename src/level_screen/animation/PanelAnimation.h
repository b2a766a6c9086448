#pragma once
// A panel's opening and closing without pulses or the back key: its panels grow in from nothing
// when it is shown, and `CloseButton` shrinks one element away and then hides the panel.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/time/Routine.h"

#include <vector>

class PanelAnimation : public engine::Component {
 public:
  std::vector<engine::ObjectHandle> Panels;
  // Element 0: what closing hides; element 1: what shrinks.
  std::vector<engine::ObjectHandle> PanelsForClose;
  std::vector<float> times;
  float CloseAnimationTime = 0.2f;

  // No sound. A missing shrinking element is logged and the panel still hides.
  void CloseButton();

 protected:
  void OnEnable() override;

 private:
  engine::Routine Open();
  engine::Routine Close();
};
