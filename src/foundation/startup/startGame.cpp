/*
 * Checks on awake that the engine has the configured scene, then starts loading it; otherwise logs
 * an error and loads nothing.
 */
#include "foundation/startup/startGame.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void startGame::Awake() {
  if (!engine().HasScene(managerScene)) {
    engine::Log::Error("startGame: the start-up scene '{}' is not in the build", managerScene);
    return;
  }
  engine().LoadSceneAsync(managerScene);
}
