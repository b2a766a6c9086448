#pragma once
// An image of the level screen that others change by its id through the bus, or directly: the
// flying objective icon is given its sprite here.

#include "foundation/data/SharedEnums.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/Sprite.h"
#include "engine/ui/Image.h"

#include <string>

class ChangeImageScrip : public engine::Component {
 public:
  Ulvren::ImagesID ImageID = Ulvren::ImagesID::ObjectiveImage;
  engine::Handle<engine::Image> image;
  // The state played on `clipAnimator` after a change when the caller names none.
  std::string animationOnImageChange;
  engine::Handle<engine::Animator> clipAnimator;

  // Only the sprite.
  void ImageChanger(const engine::Sprite& sprite);
  // For its own id: the sprite in opaque white with its proportions kept, or nothing (clear) for
  // no sprite; then the animation given, else its own.
  void ImageChanger(Ulvren::ImagesID id, const std::string& sprite, const std::string& animation);

 protected:
  void Start() override;
  void OnDestroy() override;
};
