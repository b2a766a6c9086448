/*
 * Builds a small scene whose objects differ in tag, layer, activity and components, then compares
 * the text DumpScene returns with one exact literal, so a change to the dump's wording, order or
 * indentation fails here.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneDump.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
struct Label : Component {
  std::string text = "مرحله 3";
  // Supplies what the dump prints after the component's name and colon; the Persian text also
  // checks that bytes beyond ASCII come through unescaped.
  std::string Describe() const override { return "text=\"" + text + "\""; }
};
}  // namespace

TEST(SceneDumpTest, ListsObjectsInHierarchyOrderWithWhatTheyShow) {
  Engine eng;
  eng.RegisterScene("Level", [](Engine& e) {
    Object& board = e.CreateObject("Board");
    Object& car = e.CreateObject("Car", &board);
    car.SetTag("Car");
    car.SetLayer(8);
    auto& body = car.AddComponent<SpriteRenderer>();
    body.SetSprite(Sprite::Make("car_red", {128, 128}));
    // The alpha of 0.5 is 127.5 out of 255 and is expected rounded up to 128, hence the final 80
    // in #FF000080.
    body.SetColor(Color(1, 0, 0, 0.5f));
    body.SetSortingLayerName("TutorialCars");
    body.SetSortingOrder(12);
    body.SetFlipX(true);
    Object& hidden = e.CreateObject("Lock", &car);
    hidden.SetActive(false);
    hidden.AddComponent<SpriteRenderer>().SetEnabled(false);
    // Arrow is active itself but sits under the inactive Lock, a state the dump has to tell apart
    // from being switched off.
    e.CreateObject("Arrow", &hidden);
    e.CreateObject("Canvas").AddComponent<Label>();
    e.CreateObject("Ribbon").AddComponent<Animator>();
  });
  eng.LoadScene("Level");

  std::string dump = DumpScene(eng);
  const char* expected =
      "scene \"Level\"\n"
      "Board (active)\n"
      "  Car (active) tag=Car layer=8\n"
      "    SpriteRenderer: sprite=car_red color=#FF000080 flipX layer=TutorialCars order=12\n"
      "    Lock (inactive)\n"
      "      SpriteRenderer [disabled]: sprite=none color=#FFFFFFFF layer=Default order=0 hidden\n"
      "      Arrow (active, hidden by parent)\n"
      "Canvas (active)\n"
      "  Label: text=\"مرحله 3\"\n"
      "Ribbon (active)\n"
      "  Animator: no controller\n";
  EXPECT_EQ(dump, expected);
}
