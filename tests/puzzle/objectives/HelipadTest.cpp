// The helipad: the helicopter lands at the first turn start that finds its 2×2 zone free, at most
// once; the zone then blocks cars, and the objective is credited after the landing's wait.

#include "puzzle/BoardPieceFixture.h"
#include "puzzle/LevelFixture.h"
#include "puzzle/objectives/Helipad.h"
#include "puzzle/obstacles/DynamicObstacle.h"

#include <algorithm>

namespace {

using engine::Vec2Int;
using Objective = Ulvren::LevelData::Objective;

// Builds the helipad by hand on the fixture's board, so that a test can raise the check itself and
// step the time around the landing.
class HelipadPiece : public BoardPieceFixture {
 protected:
  // A helipad on (1, 1), its helicopter a hidden child; `clip` gives the helicopter's animator a
  // playing clip, and no animator at all when `withAnimator` is false.
  Helipad& MakeHelipad(bool withAnimator = true, bool clip = true) {
    engine::Object& o = eng.CreateObject("Helipad");
    o.AddComponent<engine::SpriteRenderer>();
    engine::Object& craft = eng.CreateObject("Helicopter", &o);
    auto& craftPicture = craft.AddComponent<engine::SpriteRenderer>();
    Helipad& pad = o.AddComponent<Helipad>();
    pad.helicopter = craft.handle();
    pad.helicopterSpriteRenderer = engine::MakeHandle(&craftPicture);
    if (withAnimator) {
      auto& animator = craft.AddComponent<engine::Animator>();
      // The clip's length of 1.0 is what the landing adds to its fixed half second; the Parked
      // state has no clip and adds nothing.
      animator.SetController(engine::AnimatorController::Parse(
                                 clip ? R"({"states": [{"name": "Landing", "length": 1.0}]})"
                                      : R"({"states": [{"name": "Parked"}]})",
                                 "TestHelicopter")
                                 .controller);
      pad.helicopterAnimator = engine::MakeHandle(&animator);
    }
    // Hidden before the defaults arrive, so that an active helicopter in the tests can only mean a
    // landing.
    craft.SetActive(false);
    EventBroker::CallOnSetDefaultValuesOnLoad(o.GetInstanceID(), BoardDirection::Down, Vec2Int(1, 1), 6);
    eng.Step(kFrame);  // its first frame: it starts listening for the turn start
    log.lines.clear();
    return pad;
  }
  // The name stays in the level's list for as long as the landing holds the turn, so this tells a
  // running landing from a finished one.
  bool Holds(const std::string& name) const {
    return std::find(level->activeVFX.begin(), level->activeVFX.end(), name) != level->activeVFX.end();
  }
};

// The least that an obstacle slot accepts: a component with the obstacle interface and empty layer
// calls. It only has to occupy a cell.
struct Cone : engine::Component, IObstacle {
  void SetLayerToTutorial() override {}
  void SetLayerToNormal() override {}
};

TEST_F(HelipadPiece, ItTakesOnlyItsOwnCellAsAFlatObject) {
  Helipad& pad = MakeHelipad();
  EXPECT_EQ(pad.currentPossitionInArray, Vec2Int(1, 1));
  EXPECT_EQ(At(1, 1).flatObject.Get(), &pad);
  // Until the landing the other three zone cells carry no trace of the helipad, so only the zone
  // itself tells which cells have to be free.
  for (Vec2Int cell : {Vec2Int(2, 1), Vec2Int(1, 2), Vec2Int(2, 2)}) EXPECT_TRUE(At(cell.x, cell.y).flatObject.empty());
  // The comparison includes the order: column by column, with y running inside x.
  EXPECT_EQ(pad.Zone(), (std::array<Vec2Int, 4>{Vec2Int(1, 1), Vec2Int(1, 2), Vec2Int(2, 1), Vec2Int(2, 2)}));
}

TEST_F(HelipadPiece, ACarOrObstacleOnAnyZoneCellDelaysTheLandingToALaterTurnStart) {
  // Eight rounds cover two kinds of blocker on four cells: blocker % 4 picks the cell, and the
  // first four rounds use a car. Round 6, for example, is an obstacle on cells[2], which is (1,
  // 2).
  for (int blocker = 0; blocker < 8; ++blocker) {
    const Vec2Int cells[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    const Vec2Int cell = cells[blocker % 4];
    const bool car = blocker < 4;
    SCOPED_TRACE(fmt::format("{} on {},{}", car ? "car" : "obstacle", cell.x, cell.y));
    Helipad& pad = MakeHelipad();
    engine::Object& thing = eng.CreateObject("Blocker");
    if (car)
      At(cell.x, cell.y).car = engine::MakeHandle(&thing.AddComponent<CarController>());
    else
      At(cell.x, cell.y).obstacle = ObstacleHandle(thing.AddComponent<Cone>());
    EventBroker::CallOnHelipadCheck();
    EXPECT_FALSE(pad.hasLanded());
    EXPECT_FALSE(pad.helicopter->activeSelf());
    EXPECT_TRUE(level->activeVFX.empty());

    // The slot is not reset, so it goes on holding a handle to a gone object. The helipad must
    // count such a cell as free, or it would never land here.
    eng.Destroy(&thing);  // it drove away
    eng.Step(kFrame);
    EventBroker::CallOnHelipadCheck();
    EXPECT_TRUE(pad.hasLanded());
    EXPECT_TRUE(pad.helicopter->activeSelf());
    // Two seconds outlast the 1.5 s landing, so its effect has ended before the helipad is
    // destroyed.
    eng.StepSeconds(2.0f);
    // The landing entered the helipad as obstacle in all four slots. They are emptied because the
    // next round builds on the same zone.
    for (Vec2Int c : pad.Zone()) At(c.x, c.y).obstacle.Reset();
    eng.Destroy(&pad.gameObject());
    eng.Step(kFrame);
  }
}

TEST_F(HelipadPiece, TheLandingBlocksTheZoneHoldsTheTurnForItsClipsAndCreditsTheObjectiveOnce) {
  struct Case {
    const char* name;
    bool withAnimator, clip;
    float wait;
  };
  // The wait is half a second plus the length of the playing clip: 0.5 + 1.0 = 1.5. Without a clip
  // or without an animator just 0.5 remains, so a missing animator must not stop the landing.
  const Case cases[] = {{"one clip playing", true, true, 1.5f},
                        {"no clip playing", true, false, 0.5f},
                        {"no animator", false, false, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Helipad& pad = MakeHelipad(c.withAnimator, c.clip);
    level->carLimit = 5;
    level->numberOfObjectives = 1;
    log.lines.clear();
    // Entering the state raises the check, and the landing moves the level on to its effects state
    // within this same call. That is why the current state below is already vfxState.
    level->GoToState(&level->waitForInputState, nullptr);  // the turn start looks at the zone
    EXPECT_EQ(log.lines, std::vector<std::string>{"sound HELICOPTER-LANDING-SOUND"});
    EXPECT_EQ(level->activeVFX, std::vector<std::string>{"Helicopter"});
    EXPECT_EQ(level->currentState, &level->vfxState);
    // One component fills all four slots, so whichever zone cell is asked leads to the same
    // helipad.
    for (Vec2Int cell : pad.Zone()) {
      ObstacleHandle obstacle;
      ASSERT_TRUE(GridFunctions::TryGetObstacle(level->board, cell, obstacle));
      EXPECT_EQ(obstacle.component().Get(), &pad);
    }
    EXPECT_EQ(At(1, 1).flatObject.Get(), &pad);  // still the flat object of its cell

    // Raised while the first landing is still running; a second one would add another sound line.
    EventBroker::CallOnHelipadCheck();  // lands at most once
    EXPECT_EQ(log.lines.size(), 1u);

    // Two looks close in on the end of the wait: for 1.5 s they fall at 1.45 s and 1.55 s. Effect
    // and credit must both change between them.
    eng.StepSeconds(c.wait - 0.05f);
    EXPECT_TRUE(Holds("Helicopter"));
    EXPECT_EQ(log.lines.size(), 1u);
    eng.StepSeconds(0.1f);
    EXPECT_FALSE(Holds("Helicopter"));
    // The exact list also proves that score, reaction and objective each came once, and after the
    // sound.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"sound HELICOPTER-LANDING-SOUND", "score 375", "reaction 3 2",
                                                   "objective 5 scale 1"}));
    ASSERT_EQ(log.reactionPlaces.size(), 1u);
    EXPECT_EQ(log.reactionPlaces.back(), pad.gameObject().handle());
    EXPECT_EQ(pad.gameObject().tag(), "Obstacle");

    for (Vec2Int cell : pad.Zone()) At(cell.x, cell.y).obstacle.Reset();
    log.reactionPlaces.clear();
    eng.Destroy(&pad.gameObject());
    eng.Step(kFrame);
  }
}

TEST_F(HelipadPiece, AHelipadThatGoesWhileLandingEndsItsEffect) {
  Helipad& pad = MakeHelipad();
  EventBroker::CallOnHelipadCheck();
  ASSERT_TRUE(Holds("Helicopter"));
  // Destroyed during the wait, when the effect is listed but nothing has been credited.
  eng.Destroy(&pad.gameObject());
  eng.Step(kFrame);
  // A name left in the list would keep the level waiting for an effect that nobody ends any more.
  EXPECT_FALSE(Holds("Helicopter"));
  // Long enough for the 1.5 s wait to have run out: the credit must go with the helipad and not
  // arrive late.
  eng.StepSeconds(2.0f);
  EXPECT_TRUE(log.Starting("objective").empty());
}

TEST_F(HelipadPiece, TutorialLayersMoveBothPicturesAndBack) {
  Helipad& pad = MakeHelipad();
  pad.helipadSpriteRenderer->SetSortingLayerName("FlatObjects");
  pad.helicopterSpriteRenderer->SetSortingLayerName("Cars");
  // The helipad is both an obstacle and a flat object, and each base has its own layer calls.
  // Going in through one and back through the other shows that both routes reach both pictures.
  IObstacle& obstacle = pad;
  obstacle.SetLayerToTutorial();
  EXPECT_EQ(pad.helipadSpriteRenderer->sortingLayerName(), "TutorialFlatObjects");
  EXPECT_EQ(pad.helicopterSpriteRenderer->sortingLayerName(), "TutorialCars");
  static_cast<BaseFlatObject&>(pad).SetLayerToNormal();
  EXPECT_EQ(pad.helipadSpriteRenderer->sortingLayerName(), "FlatObjects");
  EXPECT_EQ(pad.helicopterSpriteRenderer->sortingLayerName(), "Cars");
}

// A whole level: a helicopter level with a free helipad is won at the first turn start, once the
// landing's wait and the objective's flight are over.
class HelipadLevel : public LevelFixture {};

TEST_F(HelipadLevel, TheLandingIsCreditedAfterItsWaitAndWinsTheLevel) {
  auto record = MakeLevel(4, 4);
  record->levelObjective = Objective::Helicopter;
  record->numberOfObjectives = 1;
  record->gridGameObjects = {Placed(GridGameObjects::KindOfGameObject::Objective, 1, 1)};
  Play(record);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().vfxState && Holds("Helicopter"); }, 60 * 20));
  EXPECT_EQ(level().numberOfCompletedObjectives, 0);
  // Taken when the effect is first seen, so the difference measured below starts at the landing
  // and leaves out the level's intro.
  const double landed = eng.time().time;
  ASSERT_TRUE(eng.RunUntil([&] { return level().numberOfCompletedObjectives == 1; }, 60 * 10));
  // 1.5 s of landing, then the icon's flight.
  EXPECT_NEAR(eng.time().time - landed, 1.5 + screen->objectiveFlight, 0.05);
  ASSERT_TRUE(eng.RunUntil([&] { return level().currentState == &level().finishState; }, 60 * 10));
  EXPECT_EQ(level().finishState.finishState, FinishState::FinishStates::Win);
  EXPECT_EQ(screen->CallsStartingWith("MoveObjectAnimation"), std::vector<std::string>{"MoveObjectAnimation 5"});
  // A lower bound only: the landing's 375 must be included, while other points of the level may
  // come on top.
  EXPECT_GE(screen->score, 375);
}

}  // namespace
