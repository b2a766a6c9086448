#include "puzzle/board/gridSpriteScript.h"

#include "engine/Log.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"

void gridSpriteScript::Start() {
  auto* mask = GetComponent<engine::SpriteMask>();
  auto* own = GetComponent<engine::SpriteRenderer>();
  engine::Object* parent = gameObject().parent();
  auto* above = parent ? parent->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (mask == nullptr || own == nullptr || above == nullptr) {
    engine::Log::Warning("a cell mask needs a sprite mask, a picture and a parent picture ({})", name());
    return;
  }
  mask->SetSprite(own->sprite());
  mask->SetCustomRangeActive(true);
  mask->SetFrontSortingOrder(above->sortingOrder() - 1);
  mask->SetBackSortingOrder(0);
}
