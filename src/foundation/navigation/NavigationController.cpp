/*
 * Shows the scene's quit panel for a back press that neither a bus handler nor a popup took.
 */
#include "foundation/navigation/NavigationController.h"

#include "foundation/scene/GameSceneManager.h"
#include "foundation/scene/RunningLevel.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void NavigationController::Awake() {
  // Here the newer instance wins and the older object goes, the reverse of ClientCoordinator.
  if (NavigationController* older = Instance(); older != nullptr && older != this) engine().Destroy(&older->gameObject());
  instance_ = engine::MakeHandle(this);
}

void NavigationController::OnDestroy() {
  // The older instance may be destroyed after the handle has moved on, so only the current holder
  // clears it.
  if (instance_.Get() == this) instance_.Reset();
}

void NavigationController::OnUnhandledBackKey() {
  GameSceneManager* scene = GameSceneManager::Instance();
  if (scene == nullptr) return;
  // During a tutorial level the press is ignored.
  const bool show = scene->activeScene == GameSceneManager::Scenes::menu ||
                    (scene->activeScene == GameSceneManager::Scenes::Game && !RunningLevel::IsTutorial());
  if (!show) return;
  engine::Object* panel = quitPanel.Get();
  if (panel == nullptr) {
    engine::Log::Warning("NavigationController: the scene has no quit panel to show");
    return;
  }
  panel->SetActive(true);
}
