// The guards of the garage story: each case shows a fault the story had without it.

#include "menu/garage/GarageFixture.h"

#include "support/FailingNthWrite.h"

namespace {

using garagetest::GarageTest;

const char* const kGarageStage = "GARAGE-STAGE-DustyGarage";

std::shared_ptr<const QuestChestData> Chest(int quests, std::vector<Ulvren::QuestChestRewardData> rewards) {
  auto chest = std::make_shared<QuestChestData>();
  chest->questTitle = "";
  chest->numberOfQuests = quests;
  chest->rewards = std::move(rewards);
  return chest;
}

// A saved position in the garage's first stage with its intro played, as a returning player has it.
void SaveGarageStageAt(int quest) {
  engine::Storage::Save().SetBool(GarageManager::onboardingStageFixKey, true);
  DataManager::instance->SaveCurrentNarrativeProgressState(CurrentQuestData(quest, 0, kGarageStage, "", true, false));
}

TEST_F(GarageTest, APositionSavedBeforeTheFixMovesOneStageOnOnceAndStaysInsideTheStory) {
  struct Case {
    int stage, quest;
    int wantStage, wantQuest;
  };
  EnterMenu();
  const std::vector<Ulvren::StageData> stages = garage()->stageData;  // the menu is loaded again below
  const int last = static_cast<int>(stages.size()) - 1;
  ASSERT_GE(last, 2);
  for (const Case c : {Case{0, 3, 1, 0}, Case{last - 1, 2, last, 0}, Case{last, 2, last, 2}}) {
    SCOPED_TRACE("saved at stage " + std::to_string(c.stage));
    Save().DeleteAll();
    const Ulvren::StageData& saved = stages[static_cast<size_t>(c.stage)];
    DataManager::instance->SaveCurrentNarrativeProgressState(CurrentQuestData(c.quest, c.stage, saved.stageID, saved.stageName, true, false));
    OpenGarage();
    std::optional<CurrentQuestData> p = Position();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->currentStageIndex, c.wantStage);
    EXPECT_EQ(p->currentStageID, stages[static_cast<size_t>(c.wantStage)].stageID);
    EXPECT_EQ(p->currentQuestIndex, c.wantQuest) << "a quest index of one stage means nothing on the next";
    EXPECT_TRUE(Save().HasKey(GarageManager::onboardingStageFixKey));
    // Never again.
    ReadDialogue();
    Seconds(2);
    OpenGarage();
    EXPECT_EQ(Position()->currentStageIndex, c.wantStage);
  }
}

TEST_F(GarageTest, ALoadDuringADialogueIsRefusedAndASecondDialogueWaitsItsTurn) {
  OpenGarage();  // the first visit: the car drives in, then its intro is due
  Seconds(1);
  ASSERT_TRUE(dialogue()->busy());
  const CurrentQuestData before = *Position();
  EXPECT_FALSE(garage()->LoadStage());
  EXPECT_EQ(*Position(), before);

  int queuedEnded = 0;
  Dialogue line;
  line.speaker = GameCharacters::Amir;
  line.dialogue = "یک خط دیگر";
  EventBroker::CallOnShowDialogue({line}, "", [&] { ++queuedEnded; });
  const std::vector<std::string> lines = ReadDialogue();
  EXPECT_EQ(queuedEnded, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "یک خط دیگر");
  // The intro's own end ran too: the first quest's button is up.
  EXPECT_TRUE(Shown(garage()->currentQuests.at(0)->questButton));
}

TEST_F(GarageTest, ACancelledQuestGivesBackOnlyWrenchesThatWerePaid) {
  SaveGarageStageAt(2);  // the wall: three colours
  wrenches.balance = 5;
  OpenGarage();
  const int cost = garage()->CurrentQuest()->neededCurrency;
  ASSERT_GT(cost, 0);

  // Paid on the quest panel, then cancelled twice.
  garage()->OpenQuestPanel();
  questPanel()->DoQuest();
  Seconds(1.7f);
  ASSERT_TRUE(Shown(garage()->optionPanel));
  EXPECT_EQ(wrenches.balance, 5 - cost);
  garage()->CancelOption();
  EXPECT_EQ(wrenches.balance, 5);
  garage()->CancelOption();
  EXPECT_EQ(wrenches.balance, 5) << "a second cancel gave the wrenches back again";

  // Reached without paying (a clip's do-quest event): nothing to give back.
  EventBroker::CallOnDoQuest();
  ASSERT_TRUE(Shown(garage()->optionPanel));
  garage()->CancelOption();
  EXPECT_EQ(wrenches.balance, 5) << "wrenches that were never paid were given";
}

TEST_F(GarageTest, ARefusedQuestPaymentTakesNothingAndTheQuestWaitsForAnotherPress) {
  SaveGarageStageAt(2);
  wrenches.balance = 5;
  OpenGarage();
  const int cost = garage()->CurrentQuest()->neededCurrency;
  garage()->OpenQuestPanel();
  wrenches.refuse = true;
  questPanel()->DoQuest();
  Seconds(1.7f);
  EXPECT_EQ(wrenches.balance, 5);
  EXPECT_FALSE(Save().GetBool(DataManager::questPanelStateID).valueOr(false)) << "not recorded as paid";
  EXPECT_FALSE(Shown(garage()->optionPanel));
  EXPECT_TRUE(questPanel()->doButton->IsInteractable());
  garage()->CancelOption();
  EXPECT_EQ(wrenches.balance, 5) << "nothing to give back";

  wrenches.refuse = false;
  questPanel()->DoQuest();
  Seconds(1.7f);
  EXPECT_EQ(wrenches.balance, 5 - cost);
  EXPECT_TRUE(Save().GetBool(DataManager::questPanelStateID).valueOr(false));
  EXPECT_TRUE(Shown(garage()->optionPanel));
}

TEST_F(GarageTest, AQuestCompletesOnceHoweverOftenItsCompletionFires) {
  SaveGarageStageAt(0);
  wrenches.balance = 5;
  OpenGarage();
  EventBroker::CallOnDoQuest();  // one option: applied at once, its clip starts
  garage()->SetQuestData();
  EventBroker::CallOnSetQuestData();
  Seconds(1);  // the clip's own event fires as well
  EXPECT_EQ(garage()->currentQuestData.currentQuestIndex, 1);
  EXPECT_EQ(Position()->currentQuestIndex, 1);
  EXPECT_EQ(garage()->numberOfQuestsDone, 1);
  EXPECT_EQ(chest()->currentProgress(), 1);
}

TEST_F(GarageTest, AQuestsCompletionIsOneWriteSoAFailedOneLeavesTheQuestPaidAndOpen) {
  SaveGarageStageAt(0);
  wrenches.balance = 5;
  OpenGarage();
  ASSERT_TRUE(Save().SetBool(DataManager::questPanelStateID, true));  // paid on the quest panel
  EventBroker::CallOnDoQuest();  // one option: applied at once, its clip starts
  auto writer = std::make_shared<testsupport::FailingNthWrite>(1);
  Save().SetWriter(writer);
  garage()->SetQuestData();
  EXPECT_EQ(writer->attempts(), 1) << "the completion took several writes";

  engine::SaveFile disk(Save().path());
  EXPECT_FALSE(disk.HasKey(DataManager::questDoneID)) << "the next quest was counted done";
  EXPECT_TRUE(disk.GetBool(DataManager::questPanelStateID).valueOr(false)) << "the payment's record was lost";
  for (const std::string& key : disk.Keys()) EXPECT_FALSE(key.starts_with("GARAGE-ITEM-")) << key << ": the quest's object was applied";
  EXPECT_EQ(Position()->currentQuestIndex, 0);
}

TEST_F(GarageTest, AQuestsClipCutByLeavingTheTabFinishesWhenTheTabComesBack) {
  SaveGarageStageAt(0);
  wrenches.balance = 5;
  OpenGarage();
  EventBroker::CallOnDoQuest();  // one option: applied at once, its 0.6 s clip starts
  Seconds(0.2f);
  tabs()->OnTabClick(2);
  Seconds(2);
  tabs()->OnTabClick(3);
  Seconds(1.5f);
  EXPECT_EQ(Position()->currentQuestIndex, 1) << "the quest stayed paid and not done";
  EXPECT_EQ(garage()->numberOfQuestsDone, 1);
}

TEST_F(GarageTest, ACarsIntroClipCutByLeavingTheTabStillBringsItsDialogue) {
  EnterMenu();
  const std::vector<Ulvren::StageData> stages = garage()->stageData;  // the menu is loaded again below
  ASSERT_GT(stages.size(), 1u);
  const Ulvren::StageData& taxi = stages[2];  // a customer's car that drives in before its intro
  ASSERT_EQ(taxi.state, Ulvren::StageState::Car);
  Save().SetBool(GarageManager::onboardingStageFixKey, true);
  DataManager::instance->SaveCurrentNarrativeProgressState(CurrentQuestData(0, 2, taxi.stageID, taxi.stageName, false, false));
  OpenGarage();  // the car's "Inter" clip runs: its dialogue comes at its end
  ASSERT_FALSE(dialogue()->busy());
  tabs()->OnTabClick(2);
  Seconds(2);
  tabs()->OnTabClick(3);
  Seconds(1.5f);
  EXPECT_TRUE(dialogue()->busy()) << "the intro dialogue was lost with the clip";
  const std::vector<std::string> lines = ReadDialogue();
  ASSERT_FALSE(lines.empty());
  std::string first = lines.front();
  std::replace(first.begin(), first.end(), '\n', ' ');  // the box wraps long lines
  EXPECT_EQ(first, taxi.stageDialogue->introDialogue.front().dialogue);
}

TEST_F(GarageTest, AChestFillsToItsCountAndPaysOnceWhenFull) {
  OpenGarage();
  const int coinsBefore = owners.coins;
  // Not full: the open button gives nothing.
  chest()->SetNewQuestChestData(Chest(2, {{5, Ulvren::DailySpinType::Coin}}), 0);
  chest()->ChestButton();
  EXPECT_EQ(owners.coins, coinsBefore);
  for (int i = 0; i < 4; ++i) EventBroker::CallOnAddQuestChestProgress();
  EXPECT_EQ(chest()->currentProgress(), 2) << "progress past the count leaves a chest that never opens";
  int closed = 0;
  EventBroker::CallOnTryShowQuestChestPanel([&] { ++closed; });
  EXPECT_TRUE(Shown(chest()->chestRewardPanel));
  EXPECT_EQ(closed, 0);
  chest()->ChestButton();
  chest()->ChestButton();
  EXPECT_EQ(owners.coins, coinsBefore + 5 * scenes->gameData.coinModifier);
  EXPECT_EQ(closed, 1);
  std::optional<QuestChestData> saved;
  int progress = -1;
  EXPECT_FALSE(DataManager::instance->TryLoadQuestChestProgressData(saved, progress));
}

TEST_F(GarageTest, ProgressCountedWhileThePreviewClosesLetsTheClosingFinish) {
  OpenGarage();
  chest()->SetNewQuestChestData(Chest(3, {{5, Ulvren::DailySpinType::Coin}}), 0);
  chest()->nextRewardPanel->SetActive(true);
  chest()->CloseNextRewardPanel();
  Seconds(0.1f);
  EventBroker::CallOnAddQuestChestProgress();  // the bar's fill starts again meanwhile
  Seconds(3);
  EXPECT_FALSE(chest()->nextRewardPanelIsClosing) << "the bar's refresh stopped the preview's closing";
  EXPECT_FALSE(Shown(chest()->nextRewardPanel));
  EXPECT_FLOAT_EQ(chest()->questProgressBar->value(), 1.0f);
}

TEST_F(GarageTest, ChestCarsFollowTheRuleOfEveryReward) {
  // A locked car (−1) gets one more, as with purchases and the other rewards; an unlocked one the amount.
  EnterMenu();
  owners.cars[Ulvren::SpecialCarType::Joker] = -1;
  owners.cars[Ulvren::SpecialCarType::Clown] = 3;
  chest()->SetNewQuestChestData(Chest(1, {{1, Ulvren::DailySpinType::Joker}, {2, Ulvren::DailySpinType::Clown}}), 1);
  chest()->ChestButton();
  EXPECT_EQ(owners.cars[Ulvren::SpecialCarType::Joker], 1);
  EXPECT_EQ(owners.cars[Ulvren::SpecialCarType::Clown], 5);
}

TEST_F(GarageTest, TheOnboardingGiftIsGivenOncePerStageAndQuestWhateverTheBalance) {
  Save().SetBool(GarageManager::newOnboardingKey, true);
  OpenGarage();
  ReadDialogue();
  ASSERT_NE(TextBox(), nullptr);
  const int gift = TextBox()->wrenchCount;
  ASSERT_GT(gift, 0);
  CloseTextBox();
  EXPECT_EQ(wrenches.balance, gift);
  EXPECT_EQ(TextBox(), nullptr);

  // Back with another balance (a level won, wrenches spent): the steps apply again, the gift does not.
  wrenches.balance = 7;
  garage()->ApplyTutorialSettings(garage()->CurrentQuest()->questTutorials);
  ASSERT_NE(TextBox(), nullptr);
  EXPECT_EQ(TextBox()->wrenchCount, 0);
  CloseTextBox();
  EXPECT_EQ(wrenches.balance, 7);
}

}  // namespace
