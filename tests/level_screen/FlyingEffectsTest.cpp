// The effects that fly between the board and the level screen, and how they hold the turn: every
// entry an effect adds to the level's running effects is removed once, also when effects overlap.

#include "level_screen/ScreenFixture.h"

#include "level_screen/animation/ChangeImageScrip.h"
#include "puzzle/level/LevelEnums.h"

#include <cmath>
#include <iterator>

namespace {

using Objective = Ulvren::LevelData::Objective;

// The callback stands for placing the car. It has not run at half of carSpawnParticleSpeed and has
// run exactly once by one and a half times that value, so the field is used as a flight time in
// seconds, whatever its name suggests.
TEST_F(ScreenFixture, TheCarTrailBringsTheCarOnlyWhenItArrivesAndGoesWithIt) {
  int arrived = 0;
  EventBroker::CallSetCarTrail({3, -4, 0}, Ulvren::ColorGradient({{0, engine::Color::red()}, {1, engine::Color::white()}}),
                               [&] { ++arrived; });
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kCarTrail), 1u);
  Seconds(ui->carSpawnParticleSpeed * 0.5);
  EXPECT_EQ(arrived, 0);
  Seconds(ui->carSpawnParticleSpeed);
  EXPECT_EQ(arrived, 1);
  // The copy is counted a tenth of a second after the callback was checked, so it may go slightly
  // later than the arrival, but it may not stay.
  Seconds(0.1);
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kCarTrail), 0u) << "the trail copy went when it landed";
}

// With no trail to fly there is no arrival, and the callback must not run as a fallback. A caller
// that places its car in the callback therefore gets no car in this case.
TEST_F(ScreenFixture, ACarTrailThatCannotBeMadeNeverPlacesTheCar) {
  ui->carSpawnParticle = "NoSuchTrail";
  int arrived = 0;
  EventBroker::CallSetCarTrail({0, 0, 0}, {}, [&] { ++arrived; });
  Seconds(1);
  EXPECT_EQ(arrived, 0);
}

// The first control point keeps the x of the start and the second takes the x of the end. From (0,
// 0) to (4, 6) they are (0, 4) and (4, 2), so the guiding points climb, drop and climb again.
TEST(GarageTrailPath, BendsThroughItsTwoControlPoints) {
  const auto path = GameUiManager::GarageTrailPath({0, 0}, {4, 6});
  // An assertion that stops the test, because the lines below index up to path[3].
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[1], engine::Vec3(0, 4, 0));
  EXPECT_EQ(path[2], engine::Vec3(4, 2, 0));
  EXPECT_EQ(path[3], engine::Vec3(4, 6, 0));
}

TEST_F(ScreenFixture, AClosedGarageDrawsNoTrailAndCountsNothing) {
  engine::Storage::Save().SetBool("GarageUnlocked", false);
  // The meter has room for ten moves, so the zero below comes from the closed garage and not from
  // a full meter.
  level->requiredMovesToGetReward = 10;
  EventBroker::CallMoveCounterTrail({1, 1, 0});
  Seconds(1);
  EXPECT_EQ(level->numberOfMoves(), 0);
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kGarageTrail), 0u);
}

// A trail takes a hold when the meter, as it stands at the moment the trail leaves, is one short
// of full. With ten moves required, 9 + 1 reaches 10 and holds, while 8 + 1 does not. Trails still
// in the air are not added in, which is why two leaving at 9 both hold and two leaving at 8 hold
// nothing.
struct GarageCase {
  const char* name;
  int moves;     // on the meter when the trails leave
  int trails;    // flying at the same time
  int holding;   // entries while they fly
};

class GarageTrails : public ScreenFixture, public ::testing::WithParamInterface<GarageCase> {};

TEST_P(GarageTrails, EachTrailLetsGoOfTheHoldItTookAndNoOther) {
  const GarageCase& c = GetParam();
  level->requiredMovesToGetReward = 10;
  level->SetNumberOfMoves(c.moves);
  // This entry must outlive the trails. A landing that cleared the list, or removed an entry by
  // position instead of by its own name, would take it away and fail the last check.
  level->OnEffectStart("Other");  // another effect's entry of its own
  // No time passes between the calls, so each trail reads the same meter value. The holds are
  // counted right after, which means a hold has to be taken inside the call and not on a later
  // frame.
  for (int i = 0; i < c.trails; ++i) EventBroker::CallMoveCounterTrail({static_cast<float>(i), 0, 0});
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), c.holding);
  Seconds(ui->carScoreToGarageTraiSpeed + 0.1);
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 0);
  // The count is not cut off at the required number: two trails leaving at 9 bring the meter to 11
  // of 10.
  EXPECT_EQ(level->numberOfMoves(), c.moves + c.trails);
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kGarageTrail), 0u);
  EXPECT_EQ(Entries("Other"), 1);
}

INSTANTIATE_TEST_SUITE_P(LevelScreen, GarageTrails,
                         ::testing::Values(GarageCase{"FarFromFull", 5, 1, 0}, GarageCase{"TheOneThatFills", 9, 1, 1},
                                           // both leave while one more fills the meter: both hold
                                           GarageCase{"TwoOnTheLastStep", 9, 2, 2},
                                           // the second lands on the full meter: it never held
                                           GarageCase{"TwoBeforeTheLastStep", 8, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The decision to hold belongs to the trail and is made at departure. The first leaves at 9 and
// holds; the second leaves at 8 and does not, yet it is the one that brings the meter to 10, since
// the first lands in between and makes it 9. Deciding again at landing would give the second a
// hold to release that it never took.
TEST_F(ScreenFixture, AGarageTrailLandingOnAFullMeterLeavesAnotherTrailsHold) {
  level->requiredMovesToGetReward = 10;
  level->SetNumberOfMoves(9);
  EventBroker::CallMoveCounterTrail({0, 0, 0});  // fills the meter: holds
  Seconds(ui->carScoreToGarageTraiSpeed * 0.5);
  level->SetNumberOfMoves(8);                    // the meter was reset meanwhile
  EventBroker::CallMoveCounterTrail({0, 0, 0});  // does not fill it
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 1);
  // Half plus 0.6 makes 1.1 flight times for the first trail, which has landed, while the second
  // is only 0.6 of the way. The single entry can therefore only have been removed by the first.
  Seconds(ui->carScoreToGarageTraiSpeed * 0.6);
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 0) << "the first let go when it landed";
  Seconds(ui->carScoreToGarageTraiSpeed);
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 0);
}

// The reverse order of the test above: here the trail without a hold lands first, while the holder
// is still flying. It left at 7, and its landing takes the meter from 9 to 10, so a release
// triggered by a full meter would end the other trail's hold too early.
TEST_F(ScreenFixture, ATrailThatHoldsNothingLandsWithoutTakingAnotherTrailsHold) {
  level->requiredMovesToGetReward = 10;
  level->SetNumberOfMoves(7);
  EventBroker::CallMoveCounterTrail({0, 0, 0});  // does not fill the meter
  Seconds(ui->carScoreToGarageTraiSpeed * 0.5);
  level->SetNumberOfMoves(9);                    // another car's trail landed meanwhile
  EventBroker::CallMoveCounterTrail({0, 0, 0});  // fills it: holds
  ASSERT_EQ(Entries(GameUiManager::kMoveCounterTrail), 1);
  Seconds(ui->carScoreToGarageTraiSpeed * 0.6);  // the first lands
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 1) << "a trail that held nothing let go of the other's hold";
  Seconds(ui->carScoreToGarageTraiSpeed);
  EXPECT_EQ(Entries(GameUiManager::kMoveCounterTrail), 0);
}

// ---- objective flights

struct RouteCase {
  const char* name;
  Objective first, second;
  // Zero means the level has no second objective, whatever kind `second` names. The routing must
  // look at this count before it compares kinds.
  int secondCount;
  Objective piece;
  // The expected tallies after landing. When both are zero the piece must not fly at all, and the
  // test derives its expectations for the hold and the icon from that.
  int firstDone, secondDone;
};

class ObjectiveRouting : public ScreenFixture, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(ObjectiveRouting, APieceCountsForTheObjectiveOfItsKind) {
  const RouteCase& c = GetParam();
  level->currentLevelObjective = c.first;
  level->currentLevelSecondObjective = c.second;
  level->numberOfSecondObjectives = c.secondCount;
  EventBroker::CallMoveObjectAnimation({1, 1, 0}, c.piece, 1);
  const bool flies = c.firstDone + c.secondDone > 0;
  EXPECT_EQ(Entries(GameUiManager::kMoveObjectiveAnimation), flies ? 1 : 0);
  const std::string icon = "ObjectiveIcon_" + Ulvren::EnumToText(c.piece);
  // The icon is an asset handle owned by the flying copy: one handle during the flight, none after
  // it. A copy destroyed without releasing its icon would show up in the second count.
  EXPECT_EQ(eng.assets().liveHandleCount(icon), flies ? 1u : 0u) << "the flying copy keeps its icon";
  // The wait allows 0.4 seconds on top of AnimationTime, then a tenth as margin. The helicopter
  // test below gets by without the 0.4.
  Seconds(0.4 + ui->AnimationTime + 0.1);
  EXPECT_EQ(eng.assets().liveHandleCount(icon), 0u) << "and lets it go when it lands";
  EXPECT_EQ(level->numberOfCompletedObjectives, c.firstDone);
  EXPECT_EQ(level->numberOfCompletedSecondObjectives, c.secondDone);
  EXPECT_EQ(Entries(GameUiManager::kMoveObjectiveAnimation), 0);
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kObjectiveIcon), 0u);
}

// Ambulance appears as the second kind both on levels that count ambulances there and on levels
// with no second objective. With a count of 2 the piece goes to the second tally, with 0 it counts
// for nothing, and when Ambulance is also the first kind it goes to the first tally.
INSTANTIATE_TEST_SUITE_P(
    LevelScreen, ObjectiveRouting,
    ::testing::Values(RouteCase{"FirstKind", Objective::Grass, Objective::Ambulance, 0, Objective::Grass, 1, 0},
                      RouteCase{"AmbulanceAsTheOnlyObjective", Objective::Ambulance, Objective::Ambulance, 0,
                                Objective::Ambulance, 1, 0},
                      RouteCase{"ARealAmbulanceSecondObjective", Objective::Grass, Objective::Ambulance, 2,
                                Objective::Ambulance, 0, 1},
                      RouteCase{"NoSecondObjectiveCountsNothing", Objective::Grass, Objective::Ambulance, 0,
                                Objective::Ambulance, 0, 0},
                      RouteCase{"AKindTheLevelDoesNotCount", Objective::Grass, Objective::Ice, 1, Objective::Tree, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenFixture, EachPieceFliesToItsOwnCounterAndToNoOther) {
  // Three counters: the only objective's, the first of two, the second of two.
  const engine::ObjectHandle GameUiManager::*const counters[] = {&GameUiManager::targetTrf, &GameUiManager::targetTrf1,
                                                                 &GameUiManager::targetTrf2};
  struct Case {
    int secondCount;
    Objective piece;
    // Index into `counters` of the one the piece should reach: 0 when the level has a single
    // objective, 1 or 2 when it has two.
    size_t counter;
  };
  level->currentLevelObjective = Objective::Grass;
  for (const Case c : {Case{0, Objective::Grass, 0}, Case{3, Objective::Grass, 1}, Case{3, Objective::Ice, 2}}) {
    SCOPED_TRACE(testing::Message() << c.secondCount << " second objectives, piece " << Ulvren::EnumToText(c.piece));
    level->numberOfSecondObjectives = c.secondCount;
    level->currentLevelSecondObjective = c.secondCount ? Objective::Ice : Objective::Ambulance;
    EventBroker::CallMoveObjectAnimation({1, 1, 0}, c.piece, 1);
    // Where the piece was on its last frame before it landed.
    engine::Vec3 last{};
    // The copy has to exist before the wait starts. The condition below ends as soon as no copy is
    // found, so without these frames it could end at once and leave `last` at the origin.
    eng.StepFrames(2);
    ASSERT_NE(eng.FindObjectOfType<ChangeImageScrip>(), nullptr);
    ASSERT_TRUE(eng.RunUntil(
        [&] {
          ChangeImageScrip* flying = eng.FindObjectOfType<ChangeImageScrip>();
          if (flying != nullptr) last = flying->transform().position();
          return flying == nullptr;
        },
        120));
    // Only x and y are compared; a difference in depth does not count as distance.
    const auto distance = [&](size_t i) {
      const engine::Vec3 d = last - (ui->*counters[i])->transform().position();
      return std::sqrt(d.x * d.x + d.y * d.y);
    };
    // `last` is taken a frame before the copy disappears, so it falls somewhat short of the
    // counter and needs this tolerance.
    EXPECT_LT(distance(c.counter), 60.0f);
    for (size_t other = 0; other < std::size(counters); ++other) {
      if (other == c.counter) continue;
      // The counters stand apart, so the nearest one is the piece's destination.
      EXPECT_LT(distance(c.counter), distance(other)) << "the piece flew to counter " << other;
    }
  }
}

TEST_F(ScreenFixture, AHelicopterIsCountedBeforeItsHoldEnds) {
  level->currentLevelObjective = Objective::Ambulance;
  level->currentLevelSecondObjective = Objective::Helicopter;
  level->numberOfSecondObjectives = 1;
  // Takes a snapshot of the holds at the moment the count is announced. Looking after the flight
  // would be too late, because by then the hold is gone in either order.
  struct Watch {
    LevelStateManager* level;
    // Minus one means the announcement never came, which keeps that case apart from a count made
    // with no hold left.
    int heldWhenCounted = -1;
    void Count(int, int) {
      heldWhenCounted = static_cast<int>(std::count(level->activeVFX.begin(), level->activeVFX.end(),
                                                    std::string(GameUiManager::kMoveObjectiveAnimation)));
    }
  } watch{level};
  EventBroker::SetlevelObjectiveValue.Subscribe(&watch, &Watch::Count);
  EventBroker::CallMoveObjectAnimation({0, 0, 0}, Objective::Helicopter, 1);
  EXPECT_EQ(Entries(GameUiManager::kMoveObjectiveAnimation), 1);
  Seconds(ui->AnimationTime + 0.1);
  EXPECT_EQ(level->numberOfCompletedSecondObjectives, 1);
  EXPECT_EQ(watch.heldWhenCounted, 1) << "counted while the turn still waited for it";
  EXPECT_EQ(Entries(GameUiManager::kMoveObjectiveAnimation), 0);
  // The broker was given the address of a local, so it has to be dropped before the test returns.
  // The checks above are EXPECTs, which carry on after a failure and still reach this line; an
  // ASSERT there would skip it.
  EventBroker::SetlevelObjectiveValue.Unsubscribe(&watch, &Watch::Count);
}

TEST_F(ScreenFixture, AHelicopterOnALevelWithoutOnePulsesAndCountsNothing) {
  level->currentLevelObjective = Objective::Ambulance;
  EventBroker::CallMoveObjectAnimation({0, 0, 0}, Objective::Helicopter, 1);
  // Just past the middle of the animation the icon must be visibly enlarged; the next wait runs
  // past the end, where it must be back at its exact size.
  Seconds(ui->AnimationTime * 0.5 + 0.05);
  EXPECT_GT(ui->objectiveIcon->transform().localScale().x, 1.1f);
  Seconds(ui->AnimationTime);
  EXPECT_EQ(level->numberOfCompletedObjectives, 0);
  EXPECT_EQ(Entries(GameUiManager::kMoveObjectiveAnimation), 0);
  EXPECT_FLOAT_EQ(ui->objectiveIcon->transform().localScale().x, 1.0f);
}

// The pieces come at 0, 10 and 16 seconds. The first sounds although the level does not count its
// kind, the second falls within the fifteen seconds and is silent, and the third sounds again. The
// silent one must not restart the rest, or the third, only six seconds after it, would be silent
// too.
TEST_F(ScreenFixture, TheObjectiveSoundRestsFifteenSeconds) {
  int sounds = 0;
  struct Counter {
    int* n;
    void Sound(const std::string& name) { *n += name == "POINTS-SPECIAL"; }
  } counter{&sounds};
  EventBroker::PlaySound.Subscribe(&counter, &Counter::Sound);
  level->currentLevelObjective = Objective::Grass;
  EventBroker::CallMoveObjectAnimation({0, 0, 0}, Objective::Tree, 1);  // a kind the level does not count
  Seconds(10);
  EventBroker::CallMoveObjectAnimation({0, 0, 0}, Objective::Grass, 1);
  EXPECT_EQ(sounds, 1);
  Seconds(6);
  EventBroker::CallMoveObjectAnimation({0, 0, 0}, Objective::Grass, 1);
  EXPECT_EQ(sounds, 2);
  EventBroker::PlaySound.Unsubscribe(&counter, &Counter::Sound);
}

// ---- moves granted through the next-car panel

TEST_F(ScreenFixture, MovesGrantedInPlayHoldOneEntryEachUntilTheClipCreditsThem) {
  // The fixture's level starts with 7 moves, so a grant of 5 must end at 12. The holds are all
  // taken at once, but the credit comes over time: after half a second some are left and the limit
  // is still below 12.
  EventBroker::CallAddCarToCarListWithAnimation(5);  // the run-of-five bonus
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 5);
  Seconds(0.5);
  EXPECT_GT(Entries(GameUiManager::kAddToMoves), 0);
  EXPECT_LT(level->carLimit, 12);
  Seconds(2.5);
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 0);
  EXPECT_EQ(level->carLimit, 12);
  EXPECT_EQ(ui->numberOfMovesText->text(), "12");
}

// The second grant comes 0.4 seconds into the first, which is still being credited then. Neither
// may replace the other: 7 + 5 + 3 gives 15.
TEST_F(ScreenFixture, AGrantWhileAnotherIsCreditedJoinsIt) {
  EventBroker::CallAddCarToCarListWithAnimation(5);
  Seconds(0.4);
  EventBroker::CallAddCarToCarListWithAnimation(3);
  Seconds(4);
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 0);
  EXPECT_EQ(level->carLimit, 15);
}

// Unlike a grant in play, which takes one entry per move, the moves added beforehand share a
// single entry that covers the whole pass.
TEST_F(ScreenFixture, MovesGrantedBeforeTheLevelHoldOneEntryForAll) {
  level->addedMoves = 5;
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 1);
  Seconds(3);
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 0);
  EXPECT_EQ(level->carLimit, 12);
}

// A grant in play (the third-attempt offer paid) at some moment of the pre-level moves' pass:
// at its start, in its count, in its end.
class MovesGrantedDuringThePreLevelMoves : public ScreenFixture, public ::testing::WithParamInterface<double> {};

// Both kinds of grant use the same entry name but differ in how many entries they take, one for
// all three earlier moves and one for each of the five later ones. Zero at the end shows that
// neither bookkeeping removed too few when the two met.
TEST_P(MovesGrantedDuringThePreLevelMoves, AreAllCreditedAndLeaveNoEntry) {
  level->addedMoves = 3;
  EventBroker::CallOnAllAnimationsEnd();
  Seconds(GetParam());
  EventBroker::CallAddCarToCarListWithAnimation(5);
  Seconds(5);
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 0);
  EXPECT_EQ(level->carLimit, 7 + 3 + 5);
  EXPECT_EQ(ui->numberOfMovesText->text(), "15");
}

// These are fixed seconds into the pass. If its length changes, they must be moved to keep hitting
// its start, its count and its end.
INSTANTIATE_TEST_SUITE_P(FlyingEffects, MovesGrantedDuringThePreLevelMoves, ::testing::Values(0.0, 0.2, 0.45, 0.85, 0.93, 1.2));

TEST_F(ScreenFixture, NoMovesBeforeTheLevelShowNothing) {
  EventBroker::CallOnAllAnimationsEnd();
  EXPECT_EQ(Entries(GameUiManager::kAddToMoves), 0);
}

TEST_F(ScreenFixture, TheGarageRewardAndTheUnlockEndThroughTheirClips) {
  level->reward = "ClownCar";
  EventBroker::CallPlayGarageAnimation();
  EventBroker::CallUnlockSpecialCarInGame(Ulvren::SpecialCarType::Police);
  EXPECT_EQ(Entries(GameUiManager::kGarageAnimation), 1);
  EXPECT_EQ(Entries(GameUiManager::kSpecialCarUnlock), 1);
  EXPECT_EQ(ui->garageAnimation->sprite(), "ClownCarIcon");
  EXPECT_EQ(ui->unlockedSpecialCarImage->sprite(), "PoliceCarIcon");
  Seconds(2);
  // The whole list is checked, not just the two names, so an entry left under some other name
  // fails here as well.
  EXPECT_TRUE(level->activeVFX.empty());
  EXPECT_FALSE(ui->unlockedSpecialCarPanel->activeSelf());
}

TEST_F(ScreenFixture, AFloatingScoreNumberScoresAtOnceAndHoldsUntilItHasRisen) {
  EventBroker::CallSetScore(1000, 0);
  EventBroker::CallShowScoreNumberAtLocation(250, {1, 1, 0}, engine::Color::red());
  // Read before any frame runs: the score must not wait for the number to rise, only the hold
  // does.
  EXPECT_EQ(ui->scoreValue, 250);
  EXPECT_EQ(Entries(GameUiManager::kScorePopup), 1);
  Seconds(0.8);
  EXPECT_EQ(Entries(GameUiManager::kScorePopup), 0);
  EXPECT_EQ(eng.assets().liveInstanceCount(LevelScreenLayout::kScorePopup), 0u);
}

}  // namespace
