/*
 * Turns the full-screen loading picture on and off around scene changes. Awake settles which
 * instance is live, and the show and hide calls then work on parts handed in from outside, so each
 * handle is resolved and tested before use.
 */
#include "foundation/loading/LoadingScreenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

void LoadingScreenManager::Awake() {
  if (LoadingScreenManager* live = instance(); live && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
}

void LoadingScreenManager::ShowLoading(Ulvren::LoadingScreenType type) {
  engine::Image* image = loadingImage_.Get();
  if (!image) {
    engine::Log::Warning("loading screen: no loading image to show");
    return;
  }
  image->gameObject().SetActive(true);
  if (type == Ulvren::LoadingScreenType::InGame) {
    if (inGameLoadingScreens_.empty()) {
      engine::Log::Warning("loading screen: no level loading pictures; the picture stays as it was");
    } else {
      // With three pictures the pick must be 0, 1 or 2, so this relies on Range leaving out its
      // upper bound.
      int pick = engine::Random::Global().Range(0, static_cast<int>(inGameLoadingScreens_.size()));
      image->SetSprite(inGameLoadingScreens_[pick]);
    }
    if (engine::Object* text = loadingTextAnimation_.Get()) text->SetActive(true);
  }
  // HideLoading leaves the scale at zero, so activating the object alone would show nothing.
  image->transform().SetLocalScale({1, 1, 1});
}

void LoadingScreenManager::HideLoading() {
  if (engine::Object* text = loadingTextAnimation_.Get(); text && text->activeInHierarchy()) text->SetActive(false);
  if (engine::Image* image = loadingImage_.Get()) {
    image->gameObject().SetActive(false);
    image->transform().SetLocalScale({0, 0, 0});
  }
}
