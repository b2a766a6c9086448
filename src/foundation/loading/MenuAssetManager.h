#pragma once
// Keeps the handles of what the menu's screens load on demand (garage story assets, wheel
// pictures, the level popup's objective pictures) and releases them all when the menu scene ends.
// The screens append their handles and never release them themselves.
//
// One per menu scene: a second one in the same scene removes its whole object.

#include "engine/scene/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

class MenuAssetManager : public engine::Component {
 public:
  // The live instance, or nullptr.
  static MenuAssetManager* instance() { return instance_.Get(); }

  // Handles the screens append to; the lists own them.
  std::vector<engine::AsyncLoad> loadedAssetsHandles;
  std::vector<engine::AsyncLoad> spinAssetsHandles;

  // Release every handle of the list through the asset service, in order, then empty it. A
  // release that fails is logged and the others still go.
  void ReleaseAllLoaded();
  void ReleaseSpinAssets();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<MenuAssetManager> instance_;

  void ReleaseAll(std::vector<engine::AsyncLoad>& handles);
};
