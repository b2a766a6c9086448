// Taps on start points through the engine's touch input: press and release on one start point
// brings a car, a press that slid off or a release on a taken cell does not; nothing is seen
// while a panel pauses the level; in a tutorial step that points a hand only the marked start
// point takes a tap.

#include "puzzle/LevelFixture.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"

namespace {

using Kind = GridGameObjects::KindOfGameObject;
using engine::Vec2Int;

constexpr Vec2Int kA{1, 4};
constexpr Vec2Int kB{2, 4};

// Counts the spawn-particle notices of accepted taps.
struct SpawnNotices {
  std::vector<int> ids;
  void Heard(int startPointId) { ids.push_back(startPointId); }
};

class TouchFixture : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    EventBroker::OnInstantiateCarSpawnParticle.Subscribe(&spawns, &SpawnNotices::Heard);
  }
  SpawnNotices spawns;

  // A 4 × 5 board with start points A and B at the foot of columns 1 and 2, both driving up.
  static std::shared_ptr<LevelSettings> TwoStartPoints() {
    auto record = MakeLevel(4, 5);
    record->gridGameObjects = {Placed(Kind::StartPoint, kA.x, kA.y, 0, BoardDirection::Top),
                               Placed(Kind::StartPoint, kB.x, kB.y, 0, BoardDirection::Top)};
    return record;
  }
  // Plays the level until its wait state (the tutorial one for a tutorial level) is current.
  void PlayUntilWait(std::shared_ptr<LevelsType> record) {
    const bool tutorial = record->isTutorial;
    Play(std::move(record));
    ASSERT_TRUE(RunUntilState(tutorial ? static_cast<BaseState*>(&level().tutorialWaitForInputState)
                                       : &level().waitForInputState));
  }
  // The cells of the trails sent so far.
  size_t Trails() const { return screen->CallsStartingWith("SetCarTrail").size(); }
  engine::Color TintOf(Vec2Int at) {
    engine::Handle<StartPoint> start;
    EXPECT_TRUE(GridFunctions::TryGetStartPoint(level().board, at, start));
    return start->startPointSpriteRenderer->color();
  }
  engine::Color TileTintOf(Vec2Int at) {
    engine::Handle<Tiles> tile;
    EXPECT_TRUE(GridFunctions::TryGetTile(level().board, at, tile));
    return tile->tileSpriteRenderer->color();
  }
};

struct Gesture {
  enum Kind { Press, Slide, Release } kind;
  Vec2Int at;
};

struct TouchCase {
  const char* name;
  std::vector<Gesture> gestures;
  bool carEnters;
  Vec2Int at;  // where the trail goes
};

class TouchTest : public TouchFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchTest, OnlyAPressAndReleaseOnTheSameFreeStartPointBringsACar) {
  const TouchCase& c = GetParam();
  auto record = TwoStartPoints();
  record->gridGameObjects.push_back(Placed(Kind::StartPoint, 3, 4, 0, BoardDirection::Top));
  record->gridGameObjects.push_back(Placed(Kind::RedCar, 3, 4, 0, BoardDirection::Top));  // a car on a start point
  PlayUntilWait(record);
  const int moves = level().carLimit;
  for (const Gesture& g : c.gestures) {
    if (g.kind == Gesture::Press) Press(g.at);
    if (g.kind == Gesture::Slide) Slide(g.at);
    if (g.kind == Gesture::Release) Release(g.at);
  }
  eng.StepSeconds(1.0);
  EXPECT_EQ(Trails(), c.carEnters ? 1u : 0u);
  EXPECT_EQ(level().carLimit, c.carEnters ? moves - 1 : moves);
  EXPECT_EQ(spawns.ids.size(), c.carEnters ? 1u : 0u);
  if (c.carEnters) {
    EXPECT_EQ(busLog.Of("car").back().cell, c.at);
  }
  // Every press ends untinted.
  EXPECT_EQ(TintOf(kA), engine::Color::white());
  EXPECT_EQ(TileTintOf(kA), engine::Color::white());
  EXPECT_EQ(level().waitForInputState.lastStartPoint, nullptr);
}

using G = Gesture;
INSTANTIATE_TEST_SUITE_P(
    WaitForInput, TouchTest,
    ::testing::Values(TouchCase{"PressAReleaseA", {{G::Press, kA}, {G::Release, kA}}, true, kA},
                      TouchCase{"PressAHoldReleaseA", {{G::Press, kA}, {G::Slide, kA}, {G::Release, kA}}, true, kA},
                      TouchCase{"PressASlideToBReleaseB", {{G::Press, kA}, {G::Slide, kB}, {G::Release, kB}}, false, {}},
                      TouchCase{"SlidingBackDoesNotRestoreThePress",
                                {{G::Press, kA}, {G::Slide, kB}, {G::Slide, kA}, {G::Release, kA}}, false, {}},
                      TouchCase{"PressOnARoadCellReleaseOnA", {{G::Press, {1, 2}}, {G::Slide, kA}, {G::Release, kA}}, false, {}},
                      TouchCase{"PressOffTheBoard", {{G::Press, {9, 9}}, {G::Release, {9, 9}}}, false, {}},
                      TouchCase{"ACarStandsOnTheStartPoint", {{G::Press, {3, 4}}, {G::Release, {3, 4}}}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchFixture, APressIsTintedUntilItsReleaseAndNothingIsSeenWhileAPanelPausesTheLevel) {
  PlayUntilWait(TwoStartPoints());
  Press(kA);
  EXPECT_EQ(TintOf(kA), engine::Color(1, 1, 1, 0.5f));
  EXPECT_EQ(TileTintOf(kA), engine::Color(0.5f, 0.5f, 0.5f, 1));

  // A panel opens: the release is not seen and the press keeps its tint.
  level().pauseList.push_back(42);
  Release(kA);
  Tap(kB);
  eng.StepSeconds(1.0);
  EXPECT_EQ(Trails(), 0u);
  EXPECT_EQ(TintOf(kA), engine::Color(1, 1, 1, 0.5f));

  // Closed again: the next tap is taken and the old press is reset.
  level().pauseList.clear();
  EXPECT_EQ(TintOf(kA), engine::Color(1, 1, 1, 0.5f));
  Tap(kB);
  EXPECT_EQ(Trails(), 1u);
  EXPECT_EQ(TintOf(kA), engine::Color::white());
  EXPECT_EQ(TintOf(kB), engine::Color::white());
}

TEST_F(TouchFixture, TheMouseWorksAsAFinger) {
  PlayUntilWait(TwoStartPoints());
  engine::Input::Get().InjectMouseDown(0, ScreenOf(kB));
  eng.Step(kFrame);
  engine::Input::Get().InjectMouseUp(0, ScreenOf(kB));
  eng.Step(kFrame);
  EXPECT_EQ(Trails(), 1u);
}

TEST_F(TouchFixture, ATutorialStepThatPointsAHandTakesTapsOnlyAtItsStartPoint) {
  auto record = TwoStartPoints();
  record->isTutorial = true;
  TutorialSettings hand;
  hand.useAtMoveNumbers = 1;
  hand.handPointerAt = TutorialSettings::HandPointerAt::StartPoint;
  hand.startPointPos = kA;
  TutorialSettings talk;  // a later step with only a dialogue; count 2 has no step
  talk.useAtMoveNumbers = 3;
  record->tutorialSettings = {hand, talk};
  PlayUntilWait(record);
  EXPECT_FALSE(TutorialWaitForInputState::CheckIfCanUseAllStartPoints(level()));

  // B is not marked: its press is not tinted and its tap brings nothing.
  Press(kB);
  EXPECT_EQ(TintOf(kB), engine::Color::white());
  Release(kB);
  eng.StepSeconds(1.0);
  EXPECT_EQ(Trails(), 0u);
  EXPECT_TRUE(screen->CallsStartingWith("ResetTutorialSettings").empty());

  // A is: the step is reset and the car comes.
  Press(kA);
  EXPECT_EQ(TintOf(kA), engine::Color(1, 1, 1, 0.5f));
  Release(kA);
  EXPECT_EQ(Trails(), 1u);
  EXPECT_EQ(screen->CallsStartingWith("ResetTutorialSettings").size(), 1u);
  EXPECT_EQ(level().timesInWaitForInputEnter, 0);
  EXPECT_TRUE(spawns.ids.empty());

  // With no step for the next count every start point works, and the overlay is reset.
  eng.StepSeconds(1.0);
  level().GoToState(&level().tutorialWaitForInputState, nullptr);
  ASSERT_EQ(level().numberOftoturialMovesDone, 2);
  EXPECT_TRUE(TutorialWaitForInputState::CheckIfCanUseAllStartPoints(level()));
  Tap(kB);
  EXPECT_EQ(Trails(), 2u);
  EXPECT_EQ(screen->CallsStartingWith("ResetTutorialSettings").size(), 2u);
  // A second tap while that car is on its way moves the tutorial on no further.
  Tap(kB);
  EXPECT_EQ(Trails(), 2u);
  EXPECT_EQ(screen->CallsStartingWith("ResetTutorialSettings").size(), 2u);
  EXPECT_EQ(level().numberOftoturialMovesDone, 3);
}

TEST(TutorialStartPoints, WhichStepsLeaveEveryStartPointUsable) {
  using Arrow = TutorialSettings::ArrowPointerAt;
  struct Case {
    const char* name;
    TutorialSettings step;
    bool all;
  };
  auto step = [](auto change) {
    TutorialSettings s;
    s.useAtMoveNumbers = 1;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"dialogue only", step([](TutorialSettings&) {}), true},
      {"arrow at the score bar", step([](TutorialSettings& s) { s.arrowPointerAt = Arrow::ScoreBar; }), true},
      {"arrow at a special-car button", step([](TutorialSettings& s) { s.arrowPointerAt = Arrow::RainbowCarButton; }), false},
      {"hand at a button", step([](TutorialSettings& s) { s.handPointerAt = TutorialSettings::HandPointerAt::ClownCarButton; }), false},
      {"button on the dialogue", step([](TutorialSettings& s) { s.ShowButtonOnDialogueBox = true; }), false},
      {"a hand at another count", step([](TutorialSettings& s) {
         s.useAtMoveNumbers = 2;
         s.handPointerAt = TutorialSettings::HandPointerAt::StartPoint;
       }), true},
  };
  engine::Engine eng;
  EventBroker::ResetAllForTests();
  LevelStateManager& manager = eng.CreateObject("Level").AddComponent<LevelStateManager>();
  manager.numberOftoturialMovesDone = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.tutorialSettings = {c.step};
    EXPECT_EQ(TutorialWaitForInputState::CheckIfCanUseAllStartPoints(manager), c.all);
  }
  EventBroker::ResetAllForTests();
}

}  // namespace

// The level scene "Game" carries the screens' "MainCamera" before the board is built: the board
// takes that camera over, so what is drawn through the main camera is what the touches hit.
TEST_F(TouchFixture, TheBoardUsesTheScenesMainCameraForTouchesAndDrawing) {
  engine::Object& sceneCamera = eng.CreateObject("Main Camera");
  sceneCamera.SetTag("MainCamera");
  sceneCamera.AddComponent<engine::Camera>();
  eng.Step(kFrame);
  PlayUntilWait(TwoStartPoints());

  EXPECT_EQ(eng.FindObjectsOfType<engine::Camera>().size(), 1u);
  ASSERT_EQ(engine::Camera::main(), level().mainCamera.Get());
  EXPECT_EQ(parts.camera.Get(), &sceneCamera);

  // A tap at kA's place as the main camera shows it brings a car there.
  const engine::Vec2 size = cell();
  const engine::Vec3 world{size.x * static_cast<float>(kA.x), -size.y * static_cast<float>(kA.y), 0.0f};
  const engine::Vec3 screenPoint = engine::Camera::main()->WorldToScreenPoint(world);
  engine::Input::Get().InjectTap(0, {screenPoint.x, screenPoint.y});
  eng.StepSeconds(1.0);
  EXPECT_EQ(Trails(), 1u);
}
