#pragma once
// Plays its sound while its object is shown: started when the object is enabled, stopped when it
// is disabled.

#include "engine/core/Component.h"

#include <string>

class PlaySoundOnEnable : public engine::Component {
 public:
  std::string soundName;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
