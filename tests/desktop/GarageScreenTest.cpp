// The garage story's screens in the window: the garage, the dialogue box, the quest and options
// panels, the chest panel and a customer's car are drawn, and every sprite on them has a picture
// of the sprite sheet (none falls back to the checker).

#include "desktop/DesktopFixture.h"

#include "desktop/Presenter.h"
#include "desktop/RasterTarget.h"
#include "desktop/SpriteRules.h"
#include "desktop/SpriteSheet.h"
#include "desktop/TextPainter.h"

#include "menu/garage/GarageFixture.h"

#include "engine/rendering/SpriteRenderer.h"
#include "engine/ui/Image.h"

#include <map>

namespace {

using desktop::SpriteRules;

class GarageScreens : public garagetest::GarageTest {
 protected:
  GarageScreens()
      : target(desktop::RasterTarget::Surface({540, 960})),
        text(target.renderer()),
        sheet(target.renderer(), SpriteRules::Load(), text.Font(1, 56)),
        presenter(target.renderer(), sheet, text) {}

  // Draws the frame and notes every sprite on screen with the screen it was seen on.
  void Look(const std::string& where) {
    presenter.Draw(*eng);
    for (engine::Image* image : eng->FindObjectsOfType<engine::Image>(false))
      if (const std::string& name = image->sprite(); !name.empty()) seen.emplace(name, where);
    for (engine::SpriteRenderer* r : eng->FindObjectsOfType<engine::SpriteRenderer>(false))
      if (const std::string name = r->spriteName(); !name.empty()) seen.emplace(name, where);
  }

  void ClosePreview() {
    if (!Shown(chest()->nextRewardPanel)) return;
    Look("the reward preview");
    chest()->CloseNextRewardPanel();
    Seconds(2.5f);
    EXPECT_FALSE(Shown(chest()->nextRewardPanel));
  }

  desktop::RasterTarget target;
  desktop::TextPainter text;
  desktop::SpriteSheet sheet;
  desktop::Presenter presenter;
  std::map<std::string, std::string> seen;
};

TEST_F(GarageScreens, EverySpriteOfTheStoryHasAPicture) {
  Save().SetBool(GarageManager::newOnboardingKey, true);
  OpenGarage();
  Seconds(1.2f);
  ASSERT_NE(garage()->car.Get(), nullptr);
  Look("the intro on a customer's car");
  ReadDialogue();
  Look("the tutorial text box");
  CloseTextBox();
  ClosePreview();
  for (int quest = 0; quest < 5; ++quest) {
    wrenches.balance += garage()->CurrentQuest()->neededCurrency;
    garage()->OpenQuestPanel();
    eng->StepFrames(2);
    Look("the quest panel");
    questPanel()->DoQuest();
    Seconds(1.7f);
    if (Shown(garage()->optionPanel)) {
      Look("the options panel");
      garage()->buttons[1]->OnOptionClick();
      Look("a preview");
      garage()->ApplyOption();
    }
    Seconds(0.8f);
    ReadDialogue();
    if (Shown(chest()->chestRewardPanel)) {
      Look("the chest panel");
      chest()->ChestButton();
      eng->StepFrames(2);
    }
    if (TextBox() != nullptr) CloseTextBox();
    ClosePreview();
  }
  ReadDialogue();  // the outro
  Seconds(2.5f);   // the car drives out and the garage waits
  EXPECT_EQ(garage()->currentQuestData.currentStageIndex, 1);
  Look("the waiting scene");
  PressWaitingScene();
  Look("the garage");
  EXPECT_GT(seen.size(), 20u);

  const SpriteRules rules = SpriteRules::Load();
  for (const auto& [name, where] : seen) EXPECT_FALSE(rules.Look(name).fallback()) << "the sprite \"" << name << "\" (" << where << ") has no picture";
}

}  // namespace
