#pragma once
// The component of the game's first scene: it loads the start-up scene in place of the first one.

#include "engine/core/Component.h"

#include <string>

class startGame : public engine::Component {
 public:
  // The start-up scene.
  std::string managerScene = "Loading";

 protected:
  void Awake() override;
};
