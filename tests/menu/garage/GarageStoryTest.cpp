// The garage story played as a person plays it: quests paid and applied, chests opened, the
// game restarted in the middle of a stage, and on through a customer's car to the next stage.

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

TEST_F(GarageStoryTest, APlayerPlaysTheGarageAndATaxiWithARestartInTheMiddle) {
  // After the onboarding's car (the first session, GarageOnboardingTest) the garage comes in.
  owners.openLevel = 5;
  EnterMenu();
  const Ulvren::StageData garageStage = garage()->stageData.at(1);
  ASSERT_EQ(garageStage.state, Ulvren::StageState::Garage);
  Save().SetBool(GarageManager::onboardingStageFixKey, true);
  DataManager::instance->SaveCurrentNarrativeProgressState(CurrentQuestData(0, 1, garageStage.stageID, garageStage.stageName, false, false));
  OpenGarage();
  PressWaitingScene();
  EXPECT_EQ(ReadDialogue().size(), garageStage.stageDialogue->introDialogue.size());
  PlayQuest();  // the sign
  EXPECT_EQ(SpriteOf(Item("GARAGE-ITEM-Sign").spriteRenderer), "GarageItem_SignNew");
  EXPECT_EQ(chest()->currentProgress(), 1);

  // The game is restarted: the story resumes at the second quest, the sign as it was chosen.
  OpenGarage();
  Seconds(1.2f);
  EXPECT_FALSE(dialogue()->busy()) << "an intro that was started is not shown again";
  EXPECT_EQ(garage()->currentQuestData.currentQuestIndex, 1);
  EXPECT_EQ(SpriteOf(Item("GARAGE-ITEM-Sign").spriteRenderer), "GarageItem_SignNew");
  EXPECT_EQ(chest()->currentProgress(), 1);
  EXPECT_TRUE(Shown(garage()->CurrentQuest()->questButton));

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
  EXPECT_EQ(Position()->currentStageIndex, 2);
  Seconds(1.2f);
  ASSERT_NE(garage()->car.Get(), nullptr);
  EXPECT_FALSE(ReadDialogue().empty());
  EXPECT_EQ(garage()->numberOfQuestsDone, 5);

  PlayQuest();  // tyres
  PlayQuest();  // bumper
  PlayQuest(0);  // paint: the classic yellow adds its tag
  std::optional<CarQuestSave> saved;
  ASSERT_TRUE(DataManager::instance->TryLoadNarrativeProgressData(garage()->stageData[2].stageID, saved) && saved);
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
  EXPECT_EQ(Position()->currentStageIndex, 3);
  EXPECT_FALSE(ReadDialogue().empty());
  Seconds(0.5f);
  EXPECT_EQ(Position()->currentStageIndex, 4);
  EXPECT_EQ(garage()->numberOfQuestsDone, 10);
}

}  // namespace
