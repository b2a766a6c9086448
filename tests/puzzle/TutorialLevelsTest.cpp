// The shipped levels that teach, played through the game's own level screen: level 1 shows its
// tutorial steps, takes only the taught taps and is won by the third; each level that introduces a special
// car is won with that car chosen from its button, free in that level, after which the car is the
// player's (three of them) and its button an ordinary one.

#include "puzzle/CampaignPlayer.h"

#include "level_screen/special_cars/SpecialCarButton.h"
#include "level_screen/special_cars/SpecialCarButtonStateManager.h"
#include "level_screen/tutorial/DialogueBoxBtn.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/states/TutorialWaitForInputState.h"
#include "puzzle/tiles/StartPoint.h"

#include "foundation/data_managers/LevelDataManager.h"
#include "foundation/data_managers/SpecialCarManager.h"

#include "engine/rendering/SortingLayers.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

namespace {

using T = Ulvren::SpecialCarType;
using S = Ulvren::SpecialCarState;

class TeachingLevel : public CampaignPlayer {
 public:
  TeachingLevel() {
    eng.CreateObject("Special cars").AddComponent<SpecialCarManager>();
    eng.Step(kFrame);
  }
  SpecialCarButtonStateManager* Button(T type) {
    for (SpecialCarButtonStateManager* b : eng.FindObjectsOfType<SpecialCarButtonStateManager>(true))
      if (b->specialCarType == type) return b;
    return nullptr;
  }
  bool PressCar(T type) {
    SpecialCarButtonStateManager* b = Button(type);
    return b != nullptr && b->gameObject().GetComponent<engine::Button>()->Click();
  }
  SpecialCarButton& Selection() { return *eng.FindObjectOfType<SpecialCarButton>(); }
  void Frames(int n) { eng.StepFrames(n); }
  GameUiManager& Screen() { return *levelScreen; }
  LevelStateManager& Level() { return level(); }
  engine::Handle<StartPoint> StartAt(engine::Vec2Int cell) {
    engine::Handle<StartPoint> start;
    GridFunctions::TryGetStartPoint(level().board, cell, start);
    return start;
  }
};

bool Under(const engine::ObjectHandle& element, const engine::ObjectHandle& parent) {
  return element->transform().parent() == &parent->transform();
}

TEST(TutorialLevel, LevelOneShowsItsStepsTakesOnlyTheTaughtTapsAndIsWonByTheThird) {
  TeachingLevel player;
  ASSERT_TRUE(player.Begin(0, 0)) << player.failure;
  LevelStateManager& level = player.Level();
  GameUiManager& screen = player.Screen();
  ASSERT_EQ(level.currentState, &level.tutorialWaitForInputState);
  ASSERT_TRUE(level.isTutorial);
  EXPECT_EQ(level.numberOftoturialMovesDone, 1);

  // The step: the dark panel, the dialogue with its text and the objective's picture, the hand at
  // the taught start point with its shadow car, the next-car panel lifted above the dark panel.
  EXPECT_TRUE(screen.tutorialOverlay->activeSelf());
  ASSERT_TRUE(screen.dialogueBox->activeSelf());
  const DialogueBoxBtn& box = *screen.dialogueBox->GetComponent<DialogueBoxBtn>();
  EXPECT_EQ(box.TextBox->text(), engine::Localization::Shared().Get("Tutorial_Level1_Step1"));
  EXPECT_EQ(box.image->sprite(), screen.icons[static_cast<size_t>(level.currentLevelObjective)]);
  EXPECT_FALSE(box.button->activeSelf());
  EXPECT_TRUE(screen.handPointer->activeSelf());
  EXPECT_FALSE(screen.arrowPointer->activeSelf());
  EXPECT_TRUE(Under(screen.nextCarPanel, screen.movePanelTutorialParent));
  engine::Handle<StartPoint> taught = player.StartAt({3, 5});
  ASSERT_TRUE(taught.IsValid());
  EXPECT_TRUE(taught->useForTutorial);
  EXPECT_TRUE(taught->lastShadowCar.IsValid());
  EXPECT_FALSE(screen.pauseBtn->interactable());
  for (T car : {T::Joker, T::Clown, T::Police, T::TowTruck}) EXPECT_EQ(player.Button(car)->specialCarState, S::Hidden);

  // Another start point takes no tap; the taught one ends the step, and the next step teaches
  // the next start point; the third taught tap wins the level.
  EXPECT_EQ(player.Turn({2, 5}), CampaignPlayer::TurnResult::NotTaken);
  EXPECT_TRUE(screen.dialogueBox->activeSelf());
  EXPECT_EQ(player.Turn({3, 5}), CampaignPlayer::TurnResult::Waiting);
  EXPECT_EQ(level.numberOftoturialMovesDone, 2);
  EXPECT_FALSE(taught->useForTutorial);
  EXPECT_TRUE(player.StartAt({1, 5})->useForTutorial);
  EXPECT_EQ(box.TextBox->text(), engine::Localization::Shared().Get("Tutorial_Level1_Step2"));
  EXPECT_EQ(player.Turn({3, 5}), CampaignPlayer::TurnResult::NotTaken);
  EXPECT_EQ(player.Turn({1, 5}), CampaignPlayer::TurnResult::Waiting);
  EXPECT_TRUE(level.isTutorial);
  EXPECT_FALSE(screen.pauseBtn->interactable());
  EXPECT_EQ(player.Turn({3, 5}), CampaignPlayer::TurnResult::Won);
  EXPECT_FALSE(level.isTutorial);
  EXPECT_EQ(level.numberOftoturialMovesDone, 4);
  EXPECT_FALSE(screen.tutorialOverlay->activeSelf());
  EXPECT_FALSE(screen.dialogueBox->activeSelf());
  EXPECT_FALSE(screen.handPointer->activeSelf());
  EXPECT_FALSE(taught->useForTutorial);
  EXPECT_FALSE(Under(screen.nextCarPanel, screen.movePanelTutorialParent));
  EXPECT_TRUE(screen.pauseButton->activeSelf());
  EXPECT_TRUE(screen.pauseBtn->interactable());
  EXPECT_GE(player.Stars(), 1);
}

// Levels 3 and 4 point at a panel with a dialogue and its button: the board takes no tap until
// the button is pressed, which ends the step (level 4's only one, so the level plays on freely).
struct PanelStep {
  int index;
  std::vector<engine::Vec2Int> before;  // the taught taps before the step
  engine::ObjectHandle GameUiManager::*panel;
  engine::ObjectHandle GameUiManager::*lifted;  // the panel's tutorial container
  engine::Vec2Int tapAfter;                      // a start point free once the step is done
};

TEST(TutorialLevel, APanelsDialogueHoldsTheBoardUntilItsButtonIsPressed) {
  const PanelStep steps[] = {
      {2, {{0, 5}}, &GameUiManager::oneObjectivePanel, &GameUiManager::objectivePanelTutorialParent, {2, 5}},
      {3, {}, &GameUiManager::nextCarPanel, &GameUiManager::movePanelTutorialParent, {0, 5}},
  };
  for (const PanelStep& c : steps) {
    SCOPED_TRACE(c.index + 1);
    TeachingLevel player;
    ASSERT_TRUE(player.Begin(c.index, 0)) << player.failure;
    for (engine::Vec2Int tap : c.before) ASSERT_EQ(player.Turn(tap), CampaignPlayer::TurnResult::Waiting);
    LevelStateManager& level = player.Level();
    GameUiManager& screen = player.Screen();
    const int step = level.numberOftoturialMovesDone;
    ASSERT_TRUE(screen.dialogueBox->activeSelf());
    const DialogueBoxBtn& box = *screen.dialogueBox->GetComponent<DialogueBoxBtn>();
    ASSERT_TRUE(box.button->activeSelf());
    // The button stands inside the box, under its text, not over the board beside it.
    const engine::Rect frame = engine::RectTransform::Of(box.gameObject()).worldRect();
    const engine::Rect button = engine::RectTransform::Of(*box.button).worldRect();
    const engine::Rect text = engine::RectTransform::Of(box.TextBox->gameObject()).worldRect();
    EXPECT_TRUE(button.x >= frame.x && button.y >= frame.y && button.x + button.width <= frame.x + frame.width &&
                button.y + button.height <= frame.y + frame.height);
    EXPECT_GE(text.y, button.y + button.height);
    EXPECT_TRUE(screen.arrowPointer->activeSelf());
    EXPECT_TRUE(Under(screen.*c.panel, screen.*c.lifted));
    EXPECT_FALSE(screen.handPointer->activeSelf());
    EXPECT_FALSE(TutorialWaitForInputState::CheckIfCanUseAllStartPoints(level));

    ASSERT_TRUE(box.button->GetComponent<engine::Button>()->Click());
    player.Frames(1);
    EXPECT_EQ(level.numberOftoturialMovesDone, step + 1);
    EXPECT_FALSE(Under(screen.*c.panel, screen.*c.lifted));
    EXPECT_FALSE(screen.arrowPointer->activeSelf());
    EXPECT_NE(player.Turn(c.tapAfter), CampaignPlayer::TurnResult::NotTaken);
  }
}

// A level that introduces a special car, with a win that uses it: the car is chosen before the
// turn `pressBefore` (from 0).
struct Introduction {
  int index;
  T car;
  const std::string& carTemplate;
  size_t pressBefore;
  std::vector<engine::Vec2Int> taps;
};

const Introduction kIntroductions[] = {
    {1, T::Joker, PuzzleTemplates::kRainbowCar, 1, {{1, 5}, {3, 5}}},  // the second tutorial step's hand
    {7, T::Clown, PuzzleTemplates::kClownCar, 1, {{2, 4}, {2, 4}, {0, 4}}},
    {10, T::Police, PuzzleTemplates::kPoliceCar, 0, {{3, 5}}},
    {15, T::TowTruck, PuzzleTemplates::kTowTruck, 0, {{0, 5}, {0, 5}, {0, 5}, {0, 5}}},
};

class SpecialCarIntroduction : public ::testing::TestWithParam<Introduction> {};

TEST_P(SpecialCarIntroduction, IsWonWithTheFreeCarWhichThenBecomesThePlayers) {
  const Introduction& intro = GetParam();
  TeachingLevel player;
  ASSERT_TRUE(player.Begin(intro.index, 0)) << player.failure;
  SpecialCarButtonStateManager& button = *player.Button(intro.car);
  EXPECT_EQ(button.specialCarState, S::Free);
  EXPECT_TRUE(button.freeSign->activeSelf());
  EXPECT_TRUE(button.gameObject().activeInHierarchy());
  LevelStateManager& level = player.Level();

  for (size_t turn = 0; turn < intro.taps.size(); ++turn) {
    if (turn == intro.pressBefore) {
      ASSERT_TRUE(player.PressCar(intro.car));
      EXPECT_EQ(player.Selection().selectedBTN, intro.car);
      EXPECT_EQ(level.reward, intro.carTemplate);
      EXPECT_EQ(button.specialCarState, S::Selected);
      EXPECT_TRUE(button.cancelIcon->activeSelf());
      EXPECT_EQ(player.Screen().nextCarIcon->sprite(), PuzzleTemplates::IconOf(intro.carTemplate));
    }
    const CampaignPlayer::TurnResult result = player.Turn(intro.taps[turn]);
    const bool last = turn + 1 == intro.taps.size();
    ASSERT_EQ(result, last ? CampaignPlayer::TurnResult::Won : CampaignPlayer::TurnResult::Waiting)
        << fmt::format("tap {} at {},{}\n", turn + 1, intro.taps[turn].x, intro.taps[turn].y) << player.Board();
    if (turn == intro.pressBefore) {
      // The free use is spent; never rated and with none of its own, the level gives three.
      EXPECT_EQ(player.Selection().selectedBTN, T{});
      EXPECT_EQ(static_cast<int>(level.FreeSpecialCar & intro.car), 0);
      EXPECT_EQ(EventBroker::CallGetSpecialCar(intro.car), 3);
      EXPECT_EQ(button.specialCarState, S::Normal);
      EXPECT_FALSE(button.cancelIcon->activeSelf());
      EXPECT_EQ(button.number->text(), "۳");
    }
  }
  EXPECT_GE(player.Stars(), 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SpecialCarIntroduction, ::testing::ValuesIn(kIntroductions),
                         [](const ::testing::TestParamInfo<Introduction>& info) {
                           return fmt::format("Level{}", info.param.index);
                         });

// Every dialogue a shipped level's tutorial names has its Persian text.
TEST(TutorialDialogues, EveryShippedStepsDialogueHasItsText) {
  const auto levels = LevelDataManager::ReadLevelList();
  ASSERT_TRUE(levels.has_value());
  const engine::Localization& texts = engine::Localization::Shared();
  int named = 0;
  for (const Ulvren::LevelData& entry : *levels) {
    LevelRecordLoader::Result read = LevelRecordLoader::LoadLevel(entry.levelIndex);
    ASSERT_TRUE(read.ok());
    for (size_t i = 0; i < read.record->tutorialSettings.size(); ++i) {
      const TutorialSettings& step = read.record->tutorialSettings[i];
      if (step.showDialogueAt == TutorialSettings::ShowDialogueAt::none) continue;
      ++named;
      EXPECT_TRUE(texts.Has(step.dialogueName))
          << LevelRecordLoader::FileNameOf(entry.levelIndex) << ": field \"tutorialSettings[" << i
          << "].dialogueName\": no text \"" << step.dialogueName << "\" in content/texts";
    }
  }
  EXPECT_GT(named, 0);
}

// Lit board objects keep the board's order among themselves: the taught start point draws over
// its lit tile, and both over every board object left unlit.
TEST(TutorialLayers, LitBoardObjectsDrawInTheBoardsOwnOrderAboveTheRest) {
  TeachingLevel player;
  ASSERT_TRUE(player.Begin(0, 0)) << player.failure;
  EXPECT_LT(engine::SortingLayers::Compare("TutorialTiles", 50, "TutorialStartPoints", 0), 0);
  EXPECT_LT(engine::SortingLayers::Compare("Cars", 50, "TutorialTiles", 0), 0);
  EXPECT_LT(engine::SortingLayers::Compare("TutorialStartPoints", 50, "TutorialCars", 0), 0);
}

}  // namespace
