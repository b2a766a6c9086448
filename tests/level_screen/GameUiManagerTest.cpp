// The level screen's display: the star table, the score bar, the next-car panel and the
// objective counters.

#include "level_screen/ScreenFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

namespace {

struct StarCase {
  int score;
  int stars;
};

TEST_F(ScreenFixture, TheStarsFollowTheScoreOnTheCurveAtEachThirdOfTheBar) {
  EventBroker::CallSetScore(900, 0);
  // Below, at and above each third of a maximum of 900.
  const StarCase cases[] = {{0, 0},   {290, 0}, {299, 0}, {300, 1}, {310, 1}, {599, 1},
                            {600, 2}, {610, 2}, {899, 2}, {900, 3}, {1400, 3}};
  for (const StarCase& c : cases) {
    SCOPED_TRACE(c.score);
    EventBroker::CallSetScoreValue(c.score - ui->scoreValue);
    EXPECT_EQ(EventBroker::CallGetScoreStars(), c.stars);
  }
  // Another curve moves the thresholds: a bar at half at half the score needs all of it for one.
  EXPECT_EQ(GameUiManager::StarsFor(450, 900, [](float f) { return f * f; }), 0);
  EXPECT_EQ(GameUiManager::StarsFor(600, 900, [](float f) { return f * f; }), 1);
}

TEST_F(ScreenFixture, ALevelWithoutAMaximumScoreEarnsNoStarAndNoNotANumber) {
  engine::ScopedLogCapture log;
  EventBroker::CallSetScore(0, 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "maximum score is 0"));
  EventBroker::CallSetScoreValue(500);
  EXPECT_EQ(EventBroker::CallGetScoreStars(), 0);
  Seconds(1.2);
  EXPECT_EQ(ui->scoreSlider->value(), 0.0f);
}

TEST_F(ScreenFixture, AHiddenScoreBarAnswersThreeStars) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallHideUIElement(LevelUIElement::ScoreBar, false, 1);
  EXPECT_EQ(EventBroker::CallGetScoreStars(), 3);
}

TEST_F(ScreenFixture, StarMarksFillWithTheScoreAndNeverEmpty) {
  EventBroker::CallSetScore(900, 0);
  EXPECT_EQ(ui->ImageStar1->sprite(), "StarEmpty");
  EventBroker::CallSetScoreValue(610);
  EXPECT_EQ(ui->ImageStar1->sprite(), "StarFull");
  EXPECT_EQ(ui->ImageStar2->sprite(), "StarFull");
  EXPECT_EQ(ui->ImageStar3->sprite(), "StarEmpty");
  ui->StarChange();
  EXPECT_EQ(ui->ImageStar2->sprite(), "StarFull");
}

TEST_F(ScreenFixture, ThreeScoreEventsWithinASecondEndTheBarOneSecondAfterTheLast) {
  EventBroker::CallSetScore(1000, 0);
  EventBroker::CallSetScoreValue(100);
  Seconds(0.3);
  EventBroker::CallSetScoreValue(200);
  Seconds(0.3);
  EventBroker::CallSetScoreValue(300);
  Seconds(0.9);
  EXPECT_LT(ui->scoreSlider->value(), 0.6f) << "still on its way";
  EXPECT_GT(ui->scoreSlider->value(), 0.3f) << "it went on from where it stood";
  Seconds(0.2);
  EXPECT_FLOAT_EQ(ui->scoreSlider->value(), 0.6f);
  EXPECT_EQ(EventBroker::CallOnScoreValue(), 600);
}

TEST_F(ScreenFixture, TheNextCarPanelShowsTheCarOrNothing) {
  EventBroker::CallSetNextCarMove(PlayableCarType::none);
  EXPECT_EQ(ui->nextCarIcon->color().a, 0.0f);
  EXPECT_TRUE(ui->nextCarBackgroundAnimator->IsTriggerSet("Empty"));
  Seconds(0.1);
  EventBroker::CallSetNextCarMove(PlayableCarType::BlueCar);
  EXPECT_EQ(ui->nextCarIcon->color().a, 1.0f);
  EXPECT_EQ(ui->nextCarIcon->sprite(), "BlueCarIcon");
  EXPECT_TRUE(ui->nextCarBackgroundAnimator->IsTriggerSet("Blue"));
  EventBroker::CallSetNextCarMoveNumber("۷");
  EXPECT_EQ(ui->numberOfMovesText->text(), "۷");
}

TEST_F(ScreenFixture, EachNextCarIconIsLetGoOnceThoughTheLevelAlsoListsIt) {
  engine::ScopedLogCapture log;
  for (PlayableCarType car : {PlayableCarType::RedCar, PlayableCarType::GreenCar, PlayableCarType::RedCar})
    EventBroker::CallSetNextCarMove(car);
  EXPECT_EQ(eng.assets().liveHandleCount("RedCarIcon") + eng.assets().liveHandleCount("GreenCarIcon"), 1u);
  eng.Destroy(&level->gameObject());  // the level's end releases what it holds
  Seconds(0.1);
  EXPECT_FALSE(log->Contains("couldnt release!"));
  EXPECT_FALSE(log->Contains("released twice"));
}

TEST_F(ScreenFixture, OneObjectiveCounterStopsAtItsTargetWhileTheLosePanelCountsOn) {
  level->numberOfObjectives = 3;
  EventBroker::CallSetlevelObjective(3, 0, 1, 0, 0);
  EXPECT_TRUE(ui->oneObjectivePanel->activeSelf());
  EXPECT_FALSE(ui->TwobjectivePanel->activeSelf());
  EventBroker::CallSetlevelObjectiveValue(3, 0);
  EXPECT_EQ(ui->oneObjectiveText->text(), engine::TextFormat::Counter(3, 3, true));
  EXPECT_EQ(ui->oneObjectiveText->color(), GameUiManager::kCompletedColor);
  EventBroker::CallSetlevelObjectiveValue(4, 0);
  EXPECT_EQ(ui->oneObjectiveText->text(), engine::TextFormat::Counter(3, 3, true));
  EXPECT_EQ(ui->objectiveDataInLosePanel->text(), engine::TextFormat::Counter(3, 4, true));
}

TEST_F(ScreenFixture, TwoObjectiveCountersTurnCompleteEachOnItsOwn) {
  level->numberOfObjectives = 2;
  level->numberOfSecondObjectives = 1;
  level->currentLevelObjective = Ulvren::LevelData::Objective::Grass;
  level->currentLevelSecondObjective = Ulvren::LevelData::Objective::Ambulance;
  EventBroker::CallSetlevelObjective(2, 0, 2, 1, 0);
  EXPECT_TRUE(ui->TwobjectivePanel->activeSelf());
  EXPECT_EQ(ui->objectiveIcon2->sprite(), "ObjectiveIcon_Ambulance");
  EventBroker::CallSetlevelObjectiveValue(1, 1);
  EXPECT_NE(ui->firstObjectiveText->color(), GameUiManager::kCompletedColor);
  EXPECT_EQ(ui->secondObjectiveText->color(), GameUiManager::kCompletedColor);
  EventBroker::CallSetlevelObjectiveValue(2, 2);
  EXPECT_EQ(ui->firstObjectiveText->color(), GameUiManager::kCompletedColor);
  EXPECT_EQ(ui->objectiveDataInLosePanel2->text(), engine::TextFormat::Counter(1, 1, true));
}

TEST_F(ScreenFixture, TheMenuSceneGetsNoSpecialCarCounts) {
  int told = 0;
  struct Counter {
    int* told;
    void Amount(Ulvren::SpecialCarType, int) { ++*told; }
  } counter{&told};
  EventBroker::SetSpecialCarAmount.Subscribe(&counter, &Counter::Amount);
  scenes->activeScene = GameSceneManager::Scenes::menu;
  EventBroker::CallDisplaySpecialCars();
  EXPECT_EQ(told, 0);
  scenes->activeScene = GameSceneManager::Scenes::Game;
  EventBroker::CallDisplaySpecialCars();
  EXPECT_EQ(told, 4);
  EventBroker::SetSpecialCarAmount.Unsubscribe(&counter, &Counter::Amount);
}

}  // namespace
