#include "foundation/loading/LocalizeHandler.h"

#include "engine/core/Engine.h"
#include "engine/ui/Localization.h"

void LocalizeHandler::Awake() {
  if (LocalizeHandler* live = instance(); live && live != this) {
    engine().Destroy(this);
    return;
  }
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
  // The text table is read once, here, before the first screen asks for a text.
  engine::Localization::Shared();
}
