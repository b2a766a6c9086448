#pragma once
// The level's one missile controller: it launches the missiles. The level builder makes it
// before the first piece that needs it. The first one becomes the instance; a later one removes its whole
// object. What it does during play comes with the pieces' behaviour.

#include "engine/Component.h"
#include "engine/Handle.h"

class MissileController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static MissileController* instance() { return instance_.Get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<MissileController> instance_;
};
