/*
 * Supplies the parts that board templates are put together from: a cell-sized picture in a sprite
 * renderer on a named layer, and the pair of intro animations. The registration helpers ask the
 * asset service first, so the earlier of two registrations under one key stays.
 */
#include "puzzle/core/TemplateParts.h"

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/animation/ObjectiveAnimation.h"
#include "puzzle/core/PuzzleTemplates.h"

namespace TemplateParts {

engine::SpriteRef Picture(const std::string& name) {
  // Both sides are 128 pixels, which at 100 pixels per unit makes 1.28 units.
  return engine::Sprite::Make(name, {PuzzleTemplates::kCellPixels, PuzzleTemplates::kCellPixels});
}

engine::SpriteRenderer& AddPicture(engine::Object& o, const std::string& sprite, const std::string& layer) {
  auto& renderer = o.AddComponent<engine::SpriteRenderer>();
  renderer.SetSprite(Picture(sprite));
  renderer.SetSortingLayerName(layer);
  return renderer;
}

void AddIntro(engine::Object& o) {
  o.AddComponent<ObjectFallDownAnimation>();
  o.AddComponent<ObjectiveAnimation>();
}

void Add(engine::Assets& assets, const std::string& key, engine::ObjectBuilder builder) {
  if (!assets.HasTemplate(key)) assets.RegisterTemplate(key, std::move(builder));
}

void AddSprite(engine::Assets& assets, const std::string& key) {
  if (!assets.HasSprite(key)) assets.RegisterSprite(key, *Picture(key));
}

}  // namespace TemplateParts
