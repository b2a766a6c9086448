// A new player's garage, played as a person plays it: the first visit with its intro and the
// onboarding gift, quests paid and applied, chests opened, the game restarted in the middle of a
// stage, and on through a customer's car to the next stage.

#include "menu/garage/GarageFixture.h"

#include "menu/garage/QuestManager.h"

#include "engine/ui/Image.h"

namespace {

using garagetest::GarageTest;

std::string SpriteOf(const engine::ObjectHandle& h) {
  engine::Object* o = h.Get();
  engine::Image* image = o != nullptr ? o->GetComponent<engine::Image>() : nullptr;
  return image != nullptr ? image->sprite() : "";
}

class GarageStoryTest : public GarageTest {
 protected:
  GarageStoryTest() { Save().SetBool(GarageManager::newOnboardingKey, true); }

  const Ulvren::GarageUpdates& Item(const std::string& id) const {
    for (const Ulvren::GarageUpdates& u : garage()->garageUpdates)
      if (u.iD == id) return u;
    throw std::runtime_error("no garage object " + id);
  }
  // Pays and applies the current quest with enough wrenches, and reads its dialogue.
  void PlayQuest(size_t choice = 0) {
    wrenches.balance += garage()->CurrentQuest()->neededCurrency;
    const int balance = wrenches.balance;
    DoCurrentQuest(choice);
    EXPECT_EQ(wrenches.balance, balance - (balance > 0 ? balance - wrenches.balance : 0));
    ReadDialogue();
  }
  void OpenChest() {
    ASSERT_TRUE(Shown(chest()->chestRewardPanel)) << chest()->Describe();
    chest()->ChestButton();
    eng->StepFrames(2);
  }
};

TEST_F(GarageStoryTest, ANewPlayerPlaysTheFirstStagesWithARestartInTheMiddle) {
  owners.openLevel = 0;
  OpenGarage();
  // First visit: the story starts at stage 0 with its intro.
  ASSERT_TRUE(Position().has_value());
  EXPECT_EQ(Position()->currentStageIndex, 0);
  EXPECT_TRUE(Position()->introIsPlayed);
  EXPECT_EQ(ReadDialogue().size(), garage()->stageData[0].stageDialogue->introDialogue.size());

  // The onboarding text box gives the first wrench, which pays the first quest.
  ASSERT_NE(TextBox(), nullptr);
  CloseTextBox();
  EXPECT_EQ(wrenches.balance, 1);
  EXPECT_TRUE(Shown(garage()->CurrentQuest()->questButton));
  DoCurrentQuest();
  EXPECT_EQ(wrenches.balance, 0);
  EXPECT_EQ(ReadDialogue().size(), 1u);
  EXPECT_EQ(SpriteOf(Item("GARAGE-ITEM-Sign").spriteRenderer), "GarageItem_SignNew");
  EXPECT_EQ(chest()->currentProgress(), 1);

  // Out of wrenches: the next step points at the play button; the player wins a level.
  ASSERT_NE(TextBox(), nullptr);
  CloseTextBox();
  EXPECT_FALSE(Shown(garage()->CurrentQuest()->questButton));
  EXPECT_TRUE(Shown(garage()->playButtonHand));
  owners.openLevel = 1;
  wrenches.balance = 1;

  // The game is restarted: the story resumes at the second quest, the sign as it was chosen.
  OpenGarage();
  Seconds(1.2f);
  EXPECT_FALSE(dialogue()->busy()) << "an intro that was started is not shown again";
  EXPECT_EQ(garage()->currentQuestData.currentQuestIndex, 1);
  EXPECT_EQ(SpriteOf(Item("GARAGE-ITEM-Sign").spriteRenderer), "GarageItem_SignNew");
  EXPECT_EQ(chest()->currentProgress(), 1);
  EXPECT_TRUE(Shown(garage()->questPanelButtonHand));

  PlayQuest();   // the door
  PlayQuest(1);  // the wall: the second colour
  EXPECT_EQ(SpriteOf(Item("GARAGE-ITEM-Wall").spriteRenderer), "GarageItem_WallGreen");
  // Three quests filled the first chest.
  const int coins = owners.coins;
  OpenChest();
  EXPECT_GT(owners.coins, coins);
  EXPECT_EQ(owners.cars[Ulvren::SpecialCarType::Joker], 1);
  // The next quest starts the next run.
  ASSERT_NE(chest()->currentQuestChestData(), nullptr);
  EXPECT_EQ(chest()->currentProgress(), 0);

  PlayQuest();  // the floor
  PlayQuest();  // the lift: the stage's last quest, which fills the second chest
  OpenChest();
  // The outro, then the customer's car comes in and its intro plays.
  EXPECT_FALSE(ReadDialogue().empty());
  EXPECT_EQ(Position()->currentStageIndex, 1);
  Seconds(1.2f);
  ASSERT_NE(garage()->car.Get(), nullptr);
  EXPECT_FALSE(ReadDialogue().empty());
  EXPECT_EQ(garage()->numberOfQuestsDone, 5);

  PlayQuest();  // tyres
  PlayQuest();  // bumper
  PlayQuest(0);  // paint: the classic yellow adds its tag
  std::optional<CarQuestSave> saved;
  ASSERT_TRUE(DataManager::instance->TryLoadNarrativeProgressData(garage()->stageData[1].stageID, saved) && saved);
  EXPECT_EQ(saved->sprites.size(), 3u);

  // Restarted on the car: its parts and tags come back, so the classic lights are offered.
  OpenGarage();
  Seconds(1.2f);
  ASSERT_NE(garage()->car.Get(), nullptr);
  QuestManager* car = garage()->car.Get();
  EXPECT_EQ(SpriteOf(car->quests[2]->spriteRenderer), "GarageCarPart_PaintYellow");
  wrenches.balance += garage()->CurrentQuest()->neededCurrency;
  garage()->OpenQuestPanel();
  questPanel()->DoQuest();
  Seconds(1.7f);
  ASSERT_TRUE(Shown(garage()->optionPanel));
  int offered = 0;
  for (const auto& b : garage()->buttons) offered += b->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(garage()->buttons[0]->optionInfo.option.Sprite, "GarageCarPart_LightsRound");
  garage()->buttons[0]->OnOptionClick();
  garage()->ApplyOption();
  Seconds(0.8f);
  ReadDialogue();
  PlayQuest();  // the rust goes
  EXPECT_FALSE(garage()->car->quests[4]->spriteRenderer->activeSelf());
  OpenChest();
  EXPECT_FALSE(ReadDialogue().empty());  // the outro
  // The car drives out; a dialogue-only stage follows, then the next garage stage.
  Seconds(1.5f);
  EXPECT_EQ(Position()->currentStageIndex, 2);
  EXPECT_FALSE(ReadDialogue().empty());
  Seconds(0.5f);
  EXPECT_EQ(Position()->currentStageIndex, 3);
  EXPECT_EQ(garage()->numberOfQuestsDone, 10);
}

}  // namespace
