#pragma once
// The parts every board template is built from: a cell-sized picture, a sprite renderer on a
// sorting layer, the intro's drop-in and pop-up, and registration that leaves a key already
// registered alone (so tests, and the piece families registered first, keep theirs).

#include "engine/scene/Assets.h"
#include "engine/core/Object.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

namespace TemplateParts {

// A picture of one board cell's size under `name`.
engine::SpriteRef Picture(const std::string& name);
// A sprite renderer showing `sprite` on `layer`.
engine::SpriteRenderer& AddPicture(engine::Object& o, const std::string& sprite, const std::string& layer);
// The intro's drop-in and pop-up: any board piece may be in either list.
void AddIntro(engine::Object& o);
// Registers a template or a picture unless the key is taken.
void Add(engine::Assets& assets, const std::string& key, engine::ObjectBuilder builder);
void AddSprite(engine::Assets& assets, const std::string& key);

}  // namespace TemplateParts
