// The level screen's display: the star table, the score bar, the next-car panel and the
// objective counters.

#include "level_screen/ScreenFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/TextFormat.h"

#include <fmt/format.h>

namespace {

struct StarCase {
  // The total score to reach, not the amount to add.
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
    // The event adds to the score, so the loop passes the difference to the running total. The
    // cases rise, so no step is negative.
    EventBroker::CallSetScoreValue(c.score - ui->scoreValue);
    EXPECT_EQ(EventBroker::CallGetScoreStars(), c.stars);
  }
  // Another curve moves the thresholds: a bar at half at half the score needs all of it for one.
  EXPECT_EQ(GameUiManager::StarsFor(450, 900, [](float f) { return f * f; }), 0);
  // 600 of 900 is 0.667, and squared 0.444, which is past one third but short of two thirds: one
  // star. At 450 the square is 0.25, below the first third: none.
  EXPECT_EQ(GameUiManager::StarsFor(600, 900, [](float f) { return f * f; }), 1);
}

// The maximum is the divisor for both the bar and the stars. With 0 the screen must log an error
// and keep the bar at 0 and the stars at none, even after 500 points have come in.
TEST_F(ScreenFixture, ALevelWithoutAMaximumScoreEarnsNoStarAndNoNotANumber) {
  engine::ScopedLogCapture log;
  EventBroker::CallSetScore(0, 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "maximum score is 0"));
  EventBroker::CallSetScoreValue(500);
  EXPECT_EQ(EventBroker::CallGetScoreStars(), 0);
  // Longer than the second the bar takes to reach its value, so this is where it comes to rest.
  Seconds(1.2);
  EXPECT_EQ(ui->scoreSlider->value(), 0.0f);
}

// No points are scored here, so the three stars come from the hidden bar alone and not from the
// score.
TEST_F(ScreenFixture, AHiddenScoreBarAnswersThreeStars) {
  EventBroker::CallSetScore(900, 0);
  EventBroker::CallHideUIElement(LevelUIElement::ScoreBar, false, 1);
  EXPECT_EQ(EventBroker::CallGetScoreStars(), 3);
}

TEST_F(ScreenFixture, StarMarksFillWithTheScoreAndNeverEmpty) {
  EventBroker::CallSetScore(900, 0);
  EXPECT_EQ(ui->ImageStar1->sprite(), "StarEmpty");
  // Past two thirds of 900, which is 600, but short of the whole, so two marks fill and the third
  // stays empty.
  EventBroker::CallSetScoreValue(610);
  EXPECT_EQ(ui->ImageStar1->sprite(), "StarFull");
  EXPECT_EQ(ui->ImageStar2->sprite(), "StarFull");
  EXPECT_EQ(ui->ImageStar3->sprite(), "StarEmpty");
  // Running the update again without new points must leave the filled marks as they are.
  ui->StarChange();
  EXPECT_EQ(ui->ImageStar2->sprite(), "StarFull");
}

// The events come at 0, 0.3 and 0.6 seconds and add up to 600 of 1000, so the bar must end at 0.6.
// Each event starts a new one-second run from the bar's current position. At 1.5 seconds it is
// still moving, and at 1.7, which is 1.1 after the last event, it has arrived.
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

// With no car the icon is made transparent through its alpha, so the next car has to set the alpha
// back to 1 as well as change the sprite.
TEST_F(ScreenFixture, TheNextCarPanelShowsTheCarOrNothing) {
  EventBroker::CallSetNextCarMove(PlayableCarType::none);
  EXPECT_EQ(ui->nextCarIcon->color().a, 0.0f);
  EXPECT_TRUE(ui->nextCarBackgroundAnimator->IsTriggerSet("Empty"));
  Seconds(0.1);
  EventBroker::CallSetNextCarMove(PlayableCarType::BlueCar);
  EXPECT_EQ(ui->nextCarIcon->color().a, 1.0f);
  EXPECT_EQ(ui->nextCarIcon->sprite(), "BlueCarIcon");
  EXPECT_TRUE(ui->nextCarBackgroundAnimator->IsTriggerSet("Blue"));
  // The number arrives as finished text and is shown as it comes, without being converted again.
  EventBroker::CallSetNextCarMoveNumber("۷");
  EXPECT_EQ(ui->numberOfMovesText->text(), "۷");
}

// Each new car must release the icon before it, so after three changes in a row one handle is
// left. The level lists the icons too, and when it is destroyed it must not release one the screen
// has already let go; the log would show that as a failed or double release.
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

// In Counter the target comes first and the progress second. After a fourth piece the panel still
// reads 3 of 3, while the lose panel reads 4 of 3, so the limit belongs to the panel's text and
// not to the stored progress.
TEST_F(ScreenFixture, OneObjectiveCounterStopsAtItsTargetWhileTheLosePanelCountsOn) {
  level->numberOfObjectives = 3;
  EventBroker::CallSetlevelObjective(3, 0, 1, 0, 0);
  EXPECT_TRUE(ui->oneObjectivePanel->activeSelf());
  EXPECT_FALSE(ui->TwobjectivePanel->activeSelf());
  EXPECT_EQ(ui->oneObjectiveText->visualText(), "۰/۳") << "drawn progress before target";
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
  // The targets are 2 and 1, so one piece of each kind completes only the second counter. Each
  // colour must follow its own target.
  EventBroker::CallSetlevelObjectiveValue(1, 1);
  EXPECT_NE(ui->firstObjectiveText->color(), GameUiManager::kCompletedColor);
  EXPECT_EQ(ui->secondObjectiveText->color(), GameUiManager::kCompletedColor);
  EventBroker::CallSetlevelObjectiveValue(2, 2);
  EXPECT_EQ(ui->firstObjectiveText->color(), GameUiManager::kCompletedColor);
  // The second objective was told 2 of 1, yet its line in the lose panel stops at 1 of 1, unlike
  // the single objective's line in the test above.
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
  // One announcement for each of the four special cars, and just from the second call; the one
  // made in the menu scene added nothing.
  EXPECT_EQ(told, 4);
  EventBroker::SetSpecialCarAmount.Unsubscribe(&counter, &Counter::Amount);
}

}  // namespace

namespace {

// Plays both sides of the special car events: Get answers how many cars of a kind there are, and
// State records what each button is told, in order of arrival.
struct Stock {
  // In the start test -1 leads to a locked button and a positive count to a normal one. Police has
  // 0 and is also the car named in the call, which makes it free.
  int counts[4] = {-1, 2, 0, 5};  // Joker, Clown, Police, TowTruck
  std::vector<std::pair<Ulvren::SpecialCarType, Ulvren::SpecialCarState>> states;
  int Get(Ulvren::SpecialCarType type) {
    switch (type) {
      case Ulvren::SpecialCarType::Joker: return counts[0];
      case Ulvren::SpecialCarType::Clown: return counts[1];
      case Ulvren::SpecialCarType::Police: return counts[2];
      default: return counts[3];
    }
  }
  void State(Ulvren::SpecialCarType type, Ulvren::SpecialCarState state) { states.emplace_back(type, state); }
};

TEST_F(ScreenFixture, SpecialCarButtonsStartLockedFreeOrNormalAndAClosedGarageIsDimmed) {
  Stock stock;
  // Both have to be subscribed before the call below, which asks for the counts and announces the
  // states while it runs.
  EventBroker::GetSpecialCar.Subscribe(&stock, &Stock::Get);
  EventBroker::SetSpecialCarButtonState.Subscribe(&stock, &Stock::State);
  engine::Storage::Save().SetBool("GarageUnlocked", false);
  EventBroker::CallSetSpecialCarSettingsAtStart(Ulvren::SpecialCarType::Police);
  using T = Ulvren::SpecialCarType;
  using S = Ulvren::SpecialCarState;
  // Compared as a whole list, so the order of the buttons and the absence of any extra
  // announcement are checked too.
  const std::vector<std::pair<T, S>> expected = {
      {T::Joker, S::Locked}, {T::Clown, S::Normal}, {T::Police, S::Free}, {T::TowTruck, S::Normal}};
  EXPECT_EQ(stock.states, expected);
  EXPECT_EQ(ui->garageImage->color().a, 0.5f);
  EXPECT_TRUE(ui->garageLock->activeSelf());
  EXPECT_FALSE(ui->garageGlow->activeSelf());
  EventBroker::GetSpecialCar.Unsubscribe(&stock, &Stock::Get);
  EventBroker::SetSpecialCarButtonState.Unsubscribe(&stock, &Stock::State);
}

// The elements are flags joined into one value. Hiding must last: an objective set afterwards
// would normally open its panel and must not here. The next-car panel is not among the flags and
// stays visible.
TEST_F(ScreenFixture, HiddenElementsStayHiddenAndTheGarageIsKeptFromGivingCars) {
  Stock stock;
  EventBroker::SetSpecialCarButtonState.Subscribe(&stock, &Stock::State);
  EventBroker::CallHideUIElement(LevelUIElement::ObjectivePanel | LevelUIElement::GaragePanel |
                                     LevelUIElement::ClownCarButton | LevelUIElement::PauseButton,
                                 false, 3);
  EXPECT_TRUE(level->garageIsHidden);
  EXPECT_FALSE(ui->garagePanel->activeSelf());
  EventBroker::CallSetlevelObjective(3, 0, 1, 0, 0);  // arriving after the hiding
  EXPECT_FALSE(ui->oneObjectivePanel->activeSelf());
  EXPECT_TRUE(ui->nextCarPanel->activeSelf());
  const std::vector<std::pair<Ulvren::SpecialCarType, Ulvren::SpecialCarState>> expected = {
      {Ulvren::SpecialCarType::Clown, Ulvren::SpecialCarState::Hidden}};
  // Exactly one announcement: hiding one car's button must not touch the states of the others.
  EXPECT_EQ(stock.states, expected);
  EventBroker::SetSpecialCarButtonState.Unsubscribe(&stock, &Stock::State);
}

TEST_F(ScreenFixture, ThePraiseBannerShowsTheWordOfItsKindAndHidesItself) {
  const std::pair<Ulvren::AnnouncingTextType, const char*> cases[] = {
      {Ulvren::AnnouncingTextType::KhoobBood, "Praise_KhoobBood"},
      {Ulvren::AnnouncingTextType::Afarin, "Praise_Afarin"},
      {Ulvren::AnnouncingTextType::DametGarm, "Praise_DametGarm"}};
  // The kinds follow each other without a pause, so each one has to replace the word of the banner
  // that is still showing. Only after the last is there time for it to hide.
  for (const auto& [type, sprite] : cases) {
    EventBroker::CallShowShowAnnouncingTexts(type);
    EXPECT_TRUE(ui->possetiveMessage->gameObject().activeSelf());
    EXPECT_EQ(ui->possetiveMessage->sprite(), sprite);
  }
  Seconds(1.5);
  EXPECT_FALSE(ui->possetiveMessage->gameObject().activeSelf());
}

TEST_F(ScreenFixture, TheWinRibbonStartsTheMovesLeftConversion) {
  int conversions = 0;
  struct Counter {
    int* n;
    void Convert() { ++*n; }
  } counter{&conversions};
  EventBroker::PlayCarToScoreAnimation.Subscribe(&counter, &Counter::Convert);
  // The start ribbon gets the same 1.2 seconds as the win ribbon, so the only difference is the
  // kind: a ribbon that ends must not start the conversion unless it announces a win.
  EventBroker::CallShowLevelIntroAndOutro("Start");
  Seconds(1.2);
  EXPECT_EQ(conversions, 0);
  EventBroker::CallShowLevelIntroAndOutro("Win");
  Seconds(1.2);
  EXPECT_EQ(conversions, 1);
  EventBroker::PlayCarToScoreAnimation.Unsubscribe(&counter, &Counter::Convert);
}

}  // namespace
