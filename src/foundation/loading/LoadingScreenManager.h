#pragma once
// The full-screen loading picture, shown while a level loads and hidden when a scene is ready.
// One for the whole run: the first instance keeps its object across scenes, a later one removes
// its whole object.
//
// Its parts are set by whoever builds the loading screen: the picture (an interface image), the
// object with the animated loading text, and the pictures a level load picks from at random.

#include "foundation/loading/LoadingScreenType.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

class LoadingScreenManager : public engine::Component {
 public:
  // The live instance, or nullptr.
  static LoadingScreenManager* instance() { return instance_.Get(); }

  void SetLoadingTextAnimation(engine::ObjectHandle text) { loadingTextAnimation_ = std::move(text); }
  void SetLoadingImage(engine::Handle<engine::Image> image) { loadingImage_ = std::move(image); }
  // Sprite names; a level load shows one of them.
  void SetInGameLoadingScreens(std::vector<std::string> pictures) { inGameLoadingScreens_ = std::move(pictures); }

  engine::ObjectHandle loadingTextAnimation() const { return loadingTextAnimation_; }
  engine::Handle<engine::Image> loadingImage() const { return loadingImage_; }
  const std::vector<std::string>& inGameLoadingScreens() const { return inGameLoadingScreens_; }

  // Shows the picture; for a level load (InGame) with a picture picked at random and the loading
  // text.
  void ShowLoading(Ulvren::LoadingScreenType type);
  // Hides the picture and the text; hiding twice is harmless.
  void HideLoading();

 protected:
  void Awake() override;

 private:
  static inline engine::Handle<LoadingScreenManager> instance_;

  engine::ObjectHandle loadingTextAnimation_;
  engine::Handle<engine::Image> loadingImage_;
  std::vector<std::string> inGameLoadingScreens_;
};
