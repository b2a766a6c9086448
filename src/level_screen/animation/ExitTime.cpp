/*
 * Destroys the whole object, not just this component, `time` seconds after Start.
 */
#include "level_screen/animation/ExitTime.h"

#include "engine/core/Engine.h"

void ExitTime::Start() {
  Invoke("exit", time, [this] { engine().Destroy(&gameObject()); });
}
