/*
 * Starts one timer, then releases its object, or destroys it if that fails.
 */
#include "puzzle/car/SelfRelease.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"

void SelfRelease::Start() {
  Invoke("Release", seconds, [this] {
    if (!engine().assets().ReleaseInstance(&gameObject())) engine().Destroy(&gameObject());
  });
}
