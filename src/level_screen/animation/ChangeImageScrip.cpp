/*
 * Listens on the event bus from Start to OnDestroy and reacts to changes that carry its own image
 * id. Such a change loads the named sprite, or clears the image when no name is given, and then
 * plays an animation. The other overload is for direct callers and leaves colour and animation
 * alone.
 */
#include "level_screen/animation/ChangeImageScrip.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Assets.h"

void ChangeImageScrip::Start() {
  EventBroker::OnChangeIamge.Subscribe(
      this, static_cast<void (ChangeImageScrip::*)(Ulvren::ImagesID, const std::string&, const std::string&)>(
                &ChangeImageScrip::ImageChanger));
}

void ChangeImageScrip::OnDestroy() {
  EventBroker::OnChangeIamge.Unsubscribe(
      this, static_cast<void (ChangeImageScrip::*)(Ulvren::ImagesID, const std::string&, const std::string&)>(
                &ChangeImageScrip::ImageChanger));
}

void ChangeImageScrip::ImageChanger(const engine::Sprite& sprite) {
  if (engine::Image* shown = image.Get()) shown->SetSprite(sprite.name, sprite.size);
}

void ChangeImageScrip::ImageChanger(Ulvren::ImagesID id, const std::string& sprite, const std::string& animation) {
  if (id != ImageID) return;
  if (engine::Image* shown = image.Get()) {
    if (!sprite.empty()) {
      engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(sprite);
      // Blocks until the load is over. If it yields no sprite, the earlier one stays, though the
      // colour and aspect settings below still apply.
      const engine::Sprite* loaded = load.WaitForCompletion();
      if (loaded != nullptr) shown->SetSprite(loaded->name, loaded->size);
      engine().assets().Release(load);
      shown->SetColor(engine::Color::white());
      shown->SetPreserveAspect(true);
    } else {
      // Fully transparent rather than removed, so the next change with a sprite only has to set
      // the colour back to white.
      shown->SetColor(engine::Color{0, 0, 0, 0});
    }
  }
  // Reached even when the image handle resolves to nothing, so the animation does not depend on
  // the picture.
  const std::string& play = animation.empty() ? animationOnImageChange : animation;
  if (!play.empty())
    if (engine::Animator* animator = clipAnimator.Get()) animator->Play(play);
}
