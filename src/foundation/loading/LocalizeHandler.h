#pragma once
// Keeps the player-facing text table for the whole run. The first instance keeps its object
// across scenes; a later one removes only its own component.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class LocalizeHandler : public engine::Component {
 public:
  // The live instance, or nullptr.
  static LocalizeHandler* instance() { return instance_.Get(); }

 protected:
  void Awake() override;

 private:
  static inline engine::Handle<LocalizeHandler> instance_;
};
