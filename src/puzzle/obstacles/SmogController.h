#pragma once
// The level's one smog controller: it spreads the smog at turn starts. The level builder makes it
// before the first piece that needs it. The first one becomes the instance; a later one removes its whole
// object. What it does during play comes with the pieces' behaviour.

#include "engine/Component.h"
#include "engine/Handle.h"

class SmogController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static SmogController* Instance() { return instance_.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<SmogController> instance_;
};
