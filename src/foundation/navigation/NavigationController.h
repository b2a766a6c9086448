#pragma once
// The scene's quit panel: shown when the back key finds nothing else to do (no back handler
// pushed, no popup to close), in the menu and in a level that is not a tutorial level. The screen
// coordinator routes the key here (ClientCoordinator::OnBackKey).
//
// One per scene: a newer controller destroys the object of the one registered before it and
// takes its place.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

class NavigationController : public engine::Component {
 public:
  // The live controller, or nullptr.
  static NavigationController* Instance() { return instance_.Get(); }

  // The scene's quit-confirmation object.
  engine::ObjectHandle quitPanel;

  // The back key found nothing else to do.
  void OnUnhandledBackKey();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<NavigationController> instance_;
};
