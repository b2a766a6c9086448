#include "puzzle/car/SelfRelease.h"

#include "engine/Assets.h"
#include "engine/Engine.h"

void SelfRelease::Start() {
  Invoke("Release", seconds, [this] {
    if (!engine().assets().ReleaseInstance(&gameObject())) engine().Destroy(&gameObject());
  });
}
