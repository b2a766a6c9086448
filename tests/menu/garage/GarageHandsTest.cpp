// The hands of the garage story and the menu's tab bar: each is the tutorial's drawn hand, and a
// finger on it presses the button it points a

#include "menu/garage/GarageFixture.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <functional>

namespace {

using garagetest::GarageTest;

// The step that shows the hand of `at` (and the text box with its OK button when it points there).
QuestTutorial HandStep(QuestTutorialHandPointer at) {
  QuestTutorial step;
  step.showHandPointerAt = at;
  if (at == QuestTutorialHandPointer::TutorialDialogueButton) {
    step.tutorialDialogue = QuestTutorialDialogueType::Normal;
    step.showButtonOnDialogueBox = true;
    step.DialogueText = "متن";
  }
  return step;
}

TEST_F(GarageTest, EveryHandIsDrawnAndLetsATapThroughToItsButton) {
  struct Case {
    const char* name;
    std::function<engine::Object*()> show;    // shows the hand, returns it
    std::function<engine::Object*()> target;  // the button it points at
  };
  const auto step = [this](QuestTutorialHandPointer at) {
    garage()->ApplyTutorialSettings({HandStep(at)});
    Seconds(1.0f);
  };
  const Case cases[] = {
      {"the text box's hand",
       [&] {
         step(QuestTutorialHandPointer::TutorialDialogueButton);
         return TextBox() != nullptr ? TextBox()->handPointer.Get() : nullptr;
       },
       [this] { return TextBox() != nullptr ? TextBox()->oKButtonGO.Get() : nullptr; }},
      {"the quest button's hand",
       [&] {
         if (engine::Object* button = garage()->CurrentQuest()->questButton.Get()) button->SetActive(true);
         step(QuestTutorialHandPointer::QuestPanelButton);
         return garage()->questPanelButtonHand.Get();
       },
       [this] { return garage()->CurrentQuest()->questButton.Get(); }},
      {"the play button's hand",
       [&] {
         if (engine::Object* play = tabs()->playButton.Get()) play->SetActive(true);
         step(QuestTutorialHandPointer::PlayButton);
         return garage()->playButtonHand.Get();
       },
       [this] { return tabs()->playButton.Get(); }},
      {"the map tab's hand",
       [this] {
         EventBroker::CallOnShowHandOnTabs(Ulvren::Tabs::CampaignMap);
         eng->StepFrames(2);
         return tabs()->campaignMapButtonHand.Get();
       },
       [this] { return tabs()->campaignMapButton.rect.Get(); }},
  };
  Save().SetBool(GarageManager::newOnboardingKey, true);
  OpenGarage();
  ReadDialogue();
  CloseTextBox();
  // The intro's gift ends on the chest's next reward, which the player closes.
  if (Shown(chest()->nextRewardPanel))
    if (engine::Transform* ok = chest()->nextRewardPanel->transform().Find("Panel/OkButton")) ok->gameObject().GetComponent<engine::Button>()->Click();
  Seconds(1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Object* hand = c.show();
    engine::Object* target = c.target();
    ASSERT_TRUE(hand != nullptr && hand->activeInHierarchy());
    ASSERT_NE(target, nullptr);
    const auto* picture = hand->GetComponent<engine::Image>();
    ASSERT_NE(picture, nullptr) << "a picture, not a character of text";
    EXPECT_EQ(picture->sprite(), "TutorialHand");
    EXPECT_EQ(hand->GetComponent<engine::Text>(), nullptr);
    // The fingertip, at the top of the picture.
    const engine::Rect finger = engine::RectTransform::Of(*hand).worldRect();
    const engine::Handle<engine::Graphic> hit = engine::EventSystem::Get().Raycast({finger.center().x, finger.y + finger.height * 0.9f});
    ASSERT_TRUE(hit.IsValid());
    const engine::Transform* under = &hit->transform();
    while (under != nullptr && &under->gameObject() != target) under = under->parent();
    std::string path = hit->gameObject().name();
    for (const engine::Transform* t = hit->transform().parent(); t != nullptr; t = t->parent()) path = t->gameObject().name() + "/" + path;
    EXPECT_NE(under, nullptr) << "the touch goes to " << path;
    CloseTextBox();
    garage()->ResetTutorialSettings();
  }
}

}  // namespace
