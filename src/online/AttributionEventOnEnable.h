#pragma once
// Sends a configured attribution key, and an onboarding step, each time its screen object is
// enabled. Both keys are set in the editor; an empty one sends nothing.

#include "engine/core/Component.h"

#include <string>

class AttributionEventOnEnable : public engine::Component {
 public:
  std::string eventKey;
  std::string onboardingEvent;

 protected:
  void OnEnable() override;
};
