// The cell masks: a mask under a board piece takes its own picture and a sorting range set from
// the parent's picture.

#include "puzzle/board/GridMask2.h"
#include "puzzle/board/gridSpriteScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteMask.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

namespace {

// The mask is a raw pointer into an object of the engine passed to MakeMasked, so a Masked must
// not outlive that engine. The picture is the sprite on the mask's own object, kept to compare
// with what the mask shows later.
struct Masked {
  engine::SpriteMask* mask;
  engine::SpriteRef picture;
};

// Builds a parent that has only a sorting order and a child that has only a picture, so a test can
// tell which of the two each mask value came from.
template <class Helper>
Masked MakeMasked(engine::Engine& eng, int parentOrder) {
  engine::Object& parent = eng.CreateObject("piece");
  parent.AddComponent<engine::SpriteRenderer>().SetSortingOrder(parentOrder);
  engine::Object& child = eng.CreateObject("mask", &parent);
  engine::SpriteRef picture = engine::Sprite::Make("outline", {128, 128});
  child.AddComponent<engine::SpriteRenderer>().SetSprite(picture);
  auto& mask = child.AddComponent<engine::SpriteMask>();
  child.AddComponent<Helper>();
  return {&mask, picture};
}

TEST(SpriteMaskHelpersTest, EachHelperSetsTheRangeFromTheParentsOrderWhenItStarts) {
  struct Case {
    const char* what;
    int parentOrder, front, back;
  };
  engine::Engine eng;
  const Masked above = MakeMasked<GridMask2>(eng, 12);
  const Masked below = MakeMasked<gridSpriteScript>(eng, 12);
  // Adding the helper changes nothing yet; its work is done in the first step.
  EXPECT_FALSE(above.mask->isCustomRangeActive());  // nothing before the start
  eng.Step(1.0f / 60.0f);
  // For a parent at order 12, the upper mask runs from 12 itself up to 500, and the lower one from
  // 0 up to 12 - 1 = 11, so the two ranges never overlap. Rows pair with masks by index.
  const Case cases[] = {{"above the piece", 12, 500, 12}, {"below the piece", 12, 11, 0}};
  const Masked* masks[] = {&above, &below};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(masks[i]->mask->isCustomRangeActive());
    EXPECT_EQ(masks[i]->mask->sprite(), masks[i]->picture);
    EXPECT_EQ(masks[i]->mask->frontSortingOrder(), cases[i].front);
    EXPECT_EQ(masks[i]->mask->backSortingOrder(), cases[i].back);
  }
}

TEST(SpriteMaskHelpersTest, AHelperWithoutAParentPictureLeavesTheMaskAndSaysSo) {
  engine::Engine eng;
  engine::ScopedLogCapture log;
  // It has its own renderer and mask, so the parent is all that is lacking.
  engine::Object& lone = eng.CreateObject("mask");
  lone.AddComponent<engine::SpriteRenderer>();
  auto& mask = lone.AddComponent<engine::SpriteMask>();
  lone.AddComponent<GridMask2>();
  eng.Step(1.0f / 60.0f);
  EXPECT_FALSE(mask.isCustomRangeActive());
  EXPECT_TRUE(log->Contains("cell mask"));
}

}  // namespace
