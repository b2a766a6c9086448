/*
 * Releases the asset handles gathered by the menu's screens. Both lists go through ReleaseAll,
 * either on request or together from OnDestroy.
 */
#include "foundation/loading/MenuAssetManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void MenuAssetManager::Awake() {
  if (MenuAssetManager* live = instance(); live && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
}

void MenuAssetManager::OnDestroy() {
  ReleaseAllLoaded();
  ReleaseSpinAssets();
}

void MenuAssetManager::ReleaseAllLoaded() { ReleaseAll(loadedAssetsHandles); }

void MenuAssetManager::ReleaseSpinAssets() { ReleaseAll(spinAssetsHandles); }

void MenuAssetManager::ReleaseAll(std::vector<engine::AsyncLoad>& handles) {
  // Releasing may destroy instances whose screens append again; those wait for the next walk.
  std::vector<engine::AsyncLoad> walk;
  // The swap empties the member list before the first release, so an append made during the loop
  // cannot invalidate its iterators.
  walk.swap(handles);
  engine::Assets& assets = engine().assets();
  for (const engine::AsyncLoad& handle : walk) {
    bool released = false;
    // A throw leaves `released` false, so that handle logs both lines and the loop goes on to the
    // next one.
    try {
      released = assets.Release(handle);
    } catch (const std::exception& e) {
      engine::Log::Warning("menu assets: release of '{}' failed: {}", handle.key(), e.what());
    }
    if (!released) engine::Log::Info("wtf but better");
  }
}
