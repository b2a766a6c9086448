// The police-ad panel: opened only while the level waits for a tap, one ad per press, and the
// police car at the head of the queue.

#include "level_screen/rescue/RescueFixture.h"

#include "puzzle/core/PuzzleTemplates.h"

#include <gtest/gtest.h>

namespace {

class PoliceAdPanelTest : public RescueFixture {
 protected:
  void SetUp() override {
    RescueFixture::SetUp();
    police = eng.FindObjectOfType<PoliceAdPanel>();
    ASSERT_NE(police, nullptr);
    level->policeCar = PuzzleTemplates::kPoliceCar;
    level->tempCarList = {PuzzleTemplates::kRedCar, PuzzleTemplates::kBlueCar};
    // Subscribed after the base setup has run, so shownCars holds just the announcements made from
    // here on.
    EventBroker::SetNextCarMove.Subscribe(this, &PoliceAdPanelTest::NextCar);
  }
  void NextCar(PlayableCarType car) { shownCars.push_back(car); }
  bool PanelShown() { return Shown(police->policePanel); }
  // Scripts how a rewarded ad ends, then runs three frames so the outcome can reach the panel
  // before a test asserts on it.
  void WatchAd(engine::RewardedAdOutcome outcome = engine::RewardedAdOutcome::Reward) {
    ads().ScriptShow(outcome);
    eng.StepFrames(3);
  }

  PoliceAdPanel* police = nullptr;
  std::vector<PlayableCarType> shownCars;
};

TEST_F(PoliceAdPanelTest, TheLevelsStartPreparesItsTwoAdsInOrder) {
  const std::vector<std::string>& prepared = ads().prepared();
  // An ASSERT rather than an EXPECT, because the next lines index both entries.
  ASSERT_GE(prepared.size(), 2u);
  EXPECT_EQ(prepared[0], AdManager::Instance()->IdOf("move-after-lose").value());
  EXPECT_EQ(prepared[1], AdManager::Instance()->IdOf("police").value());
}

TEST_F(PoliceAdPanelTest, ThePanelOpensOnlyWhileTheLevelWaitsForAnOrdinaryTap) {
  // The null entry covers a level with no current state. The casts give the braced list one common
  // pointer type, which it can't deduce from different state classes.
  for (BaseState* state : {static_cast<BaseState*>(&level->MovementCheckState), static_cast<BaseState*>(&level->vfxState),
                           static_cast<BaseState*>(&level->tutorialWaitForInputState), static_cast<BaseState*>(nullptr)}) {
    level->currentState = state;
    police->OpenPanel();
    EXPECT_FALSE(PanelShown());
  }
  level->currentState = &level->waitForInputState;
  police->OpenPanel();
  EXPECT_TRUE(PanelShown());
  // OpenPanel has been called five times by now; a count of 1 also shows that the four refused
  // calls left no pause entry behind.
  EXPECT_EQ(level->pauseList.size(), 1u) << "the panel holds the board's touches";
}

TEST_F(PoliceAdPanelTest, TwoPressesShowOneAdAndTheRewardPutsThePoliceCarFirst) {
  level->currentState = &level->waitForInputState;
  police->OpenPanel();
  police->AdBtn();
  // This second press comes before the ad has ended, while the first is still pending.
  police->AdBtn();
  WatchAd();
  EXPECT_EQ(ads().shown().size(), 1u);
  // The reward inserts at the head and keeps the order of the rest, so two cars become three.
  EXPECT_EQ(level->tempCarList,
            (std::vector<std::string>{PuzzleTemplates::kPoliceCar, PuzzleTemplates::kRedCar, PuzzleTemplates::kBlueCar}));
  ASSERT_FALSE(shownCars.empty());
  EXPECT_EQ(shownCars.back(), PlayableCarType::PoliceCar);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(police->btnSelected) << "the panel can be used again";

  // A second full round proves the button was released: the queue grows from 3 to 4 and a second
  // ad is shown.
  police->OpenPanel();
  police->AdBtn();
  WatchAd();
  EXPECT_EQ(ads().shown().size(), 2u);
  EXPECT_EQ(level->tempCarList.size(), 4u);
}

TEST_F(PoliceAdPanelTest, WithAGarageRewardCarWaitingTheDisplayShowsTheCarThatEntersFirst) {
  level->reward = PuzzleTemplates::kRainbowCar;
  level->currentState = &level->waitForInputState;
  police->OpenPanel();
  police->AdBtn();
  WatchAd();
  // The police car heads the list, yet the display must announce the rainbow car, since the
  // level's reward car enters ahead of the list.
  EXPECT_EQ(level->tempCarList.front(), PuzzleTemplates::kPoliceCar);
  ASSERT_FALSE(shownCars.empty());
  EXPECT_EQ(shownCars.back(), PlayableCarType::RainbowCar);
}

TEST_F(PoliceAdPanelTest, ACancelClosesThePanelAndNoInternetKeepsIt) {
  level->currentState = &level->waitForInputState;
  police->OpenPanel();
  // The level's start prepared the ad: it shows at once, so its outcome is told first.
  ads().ScriptShow(engine::RewardedAdOutcome::Cancel);
  police->AdBtn();
  eng.StepFrames(3);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(police->btnSelected);
  EXPECT_EQ(level->tempCarList.size(), 2u);

  police->OpenPanel();
  // The connection drops after the panel has opened, so it is the press that meets it. No frames
  // are stepped afterwards: the refusal must be complete when AdBtn returns.
  platform->device->SetInternetReachability(engine::InternetReachability::NotReachable);
  police->AdBtn();
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(police->btnSelected);
  EXPECT_EQ(level->tempCarList.size(), 2u);
}

TEST_F(PoliceAdPanelTest, TheButtonShowsAfterTheFirstMoveOnlyForAnUnlockedPoliceCar) {
  engine::Object* button = ui->policeAdButtonAnimator->gameObject().handle().Get();
  EXPECT_FALSE(button->activeSelf());
  bank.cars[Car::Police] = -1;
  EventBroker::CallonFirstMoveDone();
  EXPECT_FALSE(button->activeSelf());

  // The stored value changes between the two events, so a button that stays hidden shows the
  // second event isn't judged afresh.
  bank.cars[Car::Police] = 0;
  EventBroker::CallonFirstMoveDone();
  EXPECT_FALSE(button->activeSelf()) << "asked once per level";
}

// Kept apart from the test above because the first event uses up the level's single check, so this
// case needs a fresh level.
TEST_F(PoliceAdPanelTest, TheButtonShowsForAnUnlockedPoliceCar) {
  engine::Object* button = ui->policeAdButtonAnimator->gameObject().handle().Get();
  bank.cars[Car::Police] = 2;
  EventBroker::CallonFirstMoveDone();
  EXPECT_TRUE(button->activeSelf());
}

}  // namespace
