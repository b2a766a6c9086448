/*
 * Plays a shipped level one tap at a time by stepping the engine's frames, and reports how each
 * turn ended. Begin has to succeed first: it seeds the random numbers, starts the level and runs
 * it to its first wait for input. Turn then taps a start point and runs frames until the level
 * waits again or finishes, PlayAll chains such turns, and Stars runs on to the win panel. Each of
 * these waits has a frame limit, so a level that hangs gives a result instead of blocking the
 * test. The remaining methods read the level's state as text or numbers.
 */
#include "puzzle/CampaignPlayer.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/cells/BaseFunctionalGrid.h"
#include "puzzle/tiles/StartPoint.h"

#include "foundation/data/GameData.h"

#include "engine/core/Random.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using engine::Vec2Int;

constexpr int kTapFrames = 5 * 60;     // a tap taken brings its car within this
constexpr int kTurnFrames = 40 * 60;   // a turn ends within this
constexpr int kSettleFrames = 90;      // a launch or train may end the level a moment after the turn

char DirectionMark(BoardDirection direction) {
  switch (direction) {
    case BoardDirection::Down: return 'v';
    case BoardDirection::Left: return '<';
    case BoardDirection::Top: return '^';
    case BoardDirection::Right: return '>';
    default: return '?';
  }
}

// Gives exactly one character, which Board relies on when it puts the direction or state in second
// place. The objective check comes first, so an objective car shows as A whatever its name; grey
// is E because G is taken by green.
std::string CarMark(const CarController& car) {
  if (car.isObjective) return "A";
  const std::string& name = car.gameObject().name();
  if (name == PuzzleTemplates::kRedCar) return "R";
  if (name == PuzzleTemplates::kBlueCar) return "B";
  if (name == PuzzleTemplates::kGreenCar) return "G";
  if (name == PuzzleTemplates::kYellowCar) return "Y";
  if (name == PuzzleTemplates::kGreyCar) return "E";
  if (name == PuzzleTemplates::kOrangeCar) return "O";
  if (name == PuzzleTemplates::kGarbageTruck) return "T";
  return name.empty() ? "?" : name.substr(0, 1);
}

}  // namespace

// The stars depend on the curve's value at the score's share of the maximum, not on the share
// itself. A curve value of 0.7 gives two stars and 0.3 gives none. A maximum of 0 or less gives no
// stars and avoids the division.
int StarsOfScore(const Ulvren::FloatCurve& curve, int score, int maxScore) {
  if (maxScore <= 0) return 0;
  const float f = curve.Evaluate(static_cast<float>(score) / static_cast<float>(maxScore));
  if (f >= 1.0f) return 3;
  if (f >= 2.0f / 3.0f) return 2;
  if (f >= 1.0f / 3.0f) return 1;
  return 0;
}

// Calls SetUp and TearDown itself, so a test can create a player as a local variable. realScreen
// is already true when SetUp runs.
CampaignPlayer::CampaignPlayer() {
  realScreen = true;
  SetUp();
}

CampaignPlayer::~CampaignPlayer() { TearDown(); }

bool CampaignPlayer::Begin(int index, uint64_t seed) {
  if (!GameData::Load(scenes->gameData).success) {
    failure = "the game's configuration cannot be read";
    return false;
  }
  // Seeded before the record is read and played, so what the level draws from the global generator
  // repeats for the same index and seed; recorded taps depend on that.
  engine::Random::Global().Seed(seed);
  std::shared_ptr<LevelsType> record = ShippedLevel(index);
  if (record == nullptr) {
    failure = fmt::format("level {} cannot be read", index);
    return false;
  }
  Play(record, index);
  // The level must be in the wait state of its own type with no effect still running, within 1800
  // frames.
  if (!eng.RunUntil([&] { return level().currentState == level().WaitStateOfLevelType() && level().activeVFX.empty(); },
                    30 * 60)) {
    failure = "the level never waits for its first touch";
    return false;
  }
  return true;
}

bool CampaignPlayer::Won() {
  return level().currentState == &level().finishState &&
         level().finishState.finishState == FinishState::FinishStates::Win;
}

// Any finish other than a win counts as lost. While the level is still running, both Won and Lost
// are false.
bool CampaignPlayer::Lost() {
  return level().currentState == &level().finishState &&
         level().finishState.finishState != FinishState::FinishStates::Win;
}

CampaignPlayer::TurnResult CampaignPlayer::Turn(Vec2Int startPoint) {
  // The tutorial's wait state stays current for the turn in which its last step was done.
  BaseState* wait = level().currentState;
  if (wait != &level().waitForInputState && wait != &level().tutorialWaitForInputState) return TurnResult::NotTaken;
  FollowTutorialButtons();
  const int movesBefore = level().carLimit;
  Tap(startPoint);
  // Either a new state or a changed move count shows that the tap was taken. The count is needed
  // for the tutorial, whose wait state can stay current through the turn.
  if (!eng.RunUntil([&] { return level().currentState != wait || level().carLimit != movesBefore; }, kTapFrames))
    return TurnResult::NotTaken;
  const auto settled = [&] {
    return level().currentState == &level().finishState ||
           (level().currentState == level().WaitStateOfLevelType() && level().activeVFX.empty());
  };
  if (!eng.RunUntil(settled, kTurnFrames)) return TurnResult::Stuck;
  // The result is ignored on purpose: running out of frames here just means that the level did not
  // end late.
  eng.RunUntil([&] { return level().currentState == &level().finishState; }, kSettleFrames);
  if (Won()) return TurnResult::Won;
  if (Lost()) return TurnResult::Lost;
  // The extra frames may have set something moving again, so the level has to settle once more
  // before the next tap.
  if (!eng.RunUntil(settled, kTurnFrames)) return TurnResult::Stuck;
  return TurnResult::Waiting;
}

// Stops at the first turn that does not end in Waiting, so taps after a win or a failure are not
// played. An empty list gives Waiting.
CampaignPlayer::TurnResult CampaignPlayer::PlayAll(const std::vector<Vec2Int>& taps) {
  TurnResult result = TurnResult::Waiting;
  for (Vec2Int tap : taps) {
    result = Turn(tap);
    if (result != TurnResult::Waiting) break;
  }
  return result;
}

// Runs the game on, so read the moves left before calling it. Gives 0 without a win, or if the win
// panel does not come within 3600 frames.
int CampaignPlayer::Stars() {
  if (!Won()) return 0;
  // The outro, with the moves left turned into score, up to the win panel; then the stars the
  // level screen counted.
  if (!eng.RunUntil([&] { return !screen->CallsStartingWith("WinOrLosePanels").empty(); }, 60 * 60)) return 0;
  return EventBroker::CallGetScoreStars();
}

// Goes column by column, each from row 0 down, unlike Board, which prints row by row.
std::vector<Vec2Int> CampaignPlayer::StartPoints() {
  std::vector<Vec2Int> found;
  const BoardState& board = level().board;
  for (int x = 0; x < board.numberOfColumns(); ++x)
    for (int y = 0; y < board.numberOfRows(); ++y) {
      engine::Handle<StartPoint> start;
      if (GridFunctions::TryGetStartPoint(board, {x, y}, start)) found.push_back({x, y});
    }
  return found;
}

std::string CampaignPlayer::Board() {
  const BoardState& board = level().board;
  std::string text;
  for (int y = 0; y < board.numberOfRows(); ++y) {
    for (int x = 0; x < board.numberOfColumns(); ++x) {
      const Vec2Int at{x, y};
      engine::Handle<Tiles> tile;
      engine::Handle<CarController> car;
      engine::Handle<StartPoint> start;
      engine::Handle<BaseFunctionalGrid> cell;
      engine::Handle<BaseFlatObject> flat;
      ObstacleHandle obstacle;
      std::string mark = "..";
      // Each cell is two characters and a space, and the first match wins: a car hides the
      // obstacle, start point or function cell it shares a cell with, and a hole stays blank even
      // with a flat object on it.
      if (!GridFunctions::TryGetTile(board, at, tile)) mark = "  ";
      else if (GridFunctions::TryGetCar(board, at, car)) {
        mark = CarMark(*car) + DirectionMark(car->currentDirection);
        // A state replaces the direction: a red car facing left is "R<", and with state number 1
        // it is "R1". This needs state numbers below 10.
        if (car->carState != GridGameObjects::CarState::None) mark[1] = static_cast<char>('0' + static_cast<int>(car->carState));
      } else if (GridFunctions::TryGetObstacle(board, at, obstacle)) mark = "##";
      else if (GridFunctions::TryGetStartPoint(board, at, start)) mark = std::string("S") + DirectionMark(start->Direction);
      else if (GridFunctions::TryGetFunctionalGrid(board, at, cell)) mark = "f" + cell->gameObject().name().substr(0, 1);
      else if (GridFunctions::TryGetFlatObject(board, at, flat)) mark = "_" + flat->gameObject().name().substr(0, 1);
      text += mark + " ";
    }
    text += "\n";
  }
  text += "queue:";
  if (!level().reward.empty()) text += " [" + level().reward + "]";
  for (size_t i = 0; i < level().tempCarList.size() && i < 6; ++i) text += " " + level().tempCarList[i];
  text += fmt::format("  moves {} objectives {}/{} second {}/{} score {}/{}\n", level().carLimit,
                      level().numberOfCompletedObjectives, level().numberOfObjectives,
                      level().numberOfCompletedSecondObjectives, level().numberOfSecondObjectives, screen->score,
                      level().maxScore);
  return text;
}

// Cuts the board text before the score, so positions that differ only in score compare equal. The
// moves left stay in, and of the queue just the first six cars count.
std::string CampaignPlayer::Signature() {
  std::string text = Board();
  return text.substr(0, text.find("score"));
}

// Each completed objective outweighs any score below 10000: two objectives and a score of 250 give
// 2000 + 25 = 2025.
int CampaignPlayer::Progress() {
  return 1000 * (level().numberOfCompletedObjectives + level().numberOfCompletedSecondObjectives) + screen->score / 10;
}
