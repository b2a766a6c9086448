/*
 * Turns a joker car into a coloured one at its first OnSpecialMove. SpecialMove refreshes the run
 * counts on the board, ChooseCarColor picks a colour from the neighbours or the queue, and
 * ChangeCarColor copies the matching pictures, tag and colour record onto the car. The counts must
 * be fresh before the choice, because the pair tests read them from the neighbouring cars. acted_
 * allows all this once, and Leave drops the connection afterwards.
 */
#include "puzzle/car/RainbowCar.h"

#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/states/ProcessState.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Log.h"


using Ulvren::CarColor;

void RainbowCar::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  if (CarController* car = carControllerScript.Get()) connection_ = car->OnSpecialMove.Connect([this] { SpecialMove(); });
}

void RainbowCar::OnDestroy() { Leave(); }

void RainbowCar::Leave() {
  // Zero means not connected, so the call from OnDestroy after a finished SpecialMove does
  // nothing.
  if (connection_ == 0) return;
  if (CarController* car = carControllerScript.Get()) car->OnSpecialMove.Disconnect(connection_);
  connection_ = 0;
}

void RainbowCar::SpecialMove() {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (acted_ || car == nullptr || level == nullptr) return;
  acted_ = true;
  EventBroker::CallPlaySound("LGBTQA+-WORK-SPECIAL");
  if (engine::Object* effect = jokerEffect.Get()) effect->SetActive(true);

  // Refresh the stretch counts of the lines marked so far. Those lines stay marked: a run that
  // formed earlier in this sweep must still be found and removed by the match pass.
  BoardState& board = level->board;
  // Kept aside and put back with OR: if bits 1 and 3 were set and the check leaves only bit 2,
  // then bits 1, 2 and 3 are set afterwards.
  const uint32_t markedXs = board.matchingXs;
  const uint32_t markedYs = board.matchingYs;
  ProcessState::ColorMatchCheck(*level);
  board.matchingXs |= markedXs;
  board.matchingYs |= markedYs;
  GridFunctions::MarkAsMatching(board, car->currentPositionInArray);

  ChooseCarColor();
  // The choice only stores the new pictures in the controller's fields, so the direction is set
  // again after it; AddToColor likewise needs the final colour.
  car->SetCarDirection();
  ColorFunctions::AddToColor(board, car->Color.colorEnum);
  Leave();
}

bool RainbowCar::ChooseCarColor() {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return false;
  const BoardState& board = level->board;
  const engine::Vec2Int at = car->currentPositionInArray;
  auto carAt = [&](engine::Vec2Int cell) {
    engine::Handle<CarController> found;
    GridFunctions::TryGetCar(board, cell, found);
    return found.Get();
  };
  // Rows grow downward: from (3, 4) the cell below is (3, 5) and the one above is (3, 3).
  const engine::Vec2Int right(at.x + 1, at.y), left(at.x - 1, at.y), below(at.x, at.y + 1), above(at.x, at.y - 1);
  const CarController* R = carAt(right);
  const CarController* L = carAt(left);
  const CarController* B = carAt(below);
  const CarController* A = carAt(above);

  auto take = [&](CarColor colour) {
    car->Color.colorEnum = colour;
    ChangeCarColor();
    return true;
  };
  // Exactly 2, so that this car makes it 3; a neighbour standing alone or in a longer run fails
  // here and can only give its colour in the later tests.
  auto pairIn = [](const CarController* c, int count) { return c != nullptr && !SpecialCarFunctions::IsUnderTarp(*c) && count == 2; };
  auto sameOnBothSides = [](const CarController* a, const CarController* b) {
    return a != nullptr && b != nullptr && a->Color.colorEnum != CarColor::None && a->Color.colorEnum == b->Color.colorEnum;
  };

  // The argument is evaluated before pairIn can test for null, hence the check inside it.
  if (pairIn(R, R ? R->horizontalListCount : 0)) {
    engine::Log::Info("right");
    return take(R->Color.colorEnum);
  }
  if (pairIn(L, L ? L->horizontalListCount : 0)) {
    engine::Log::Info("left");
    return take(L->Color.colorEnum);
  }
  if (sameOnBothSides(R, L)) {
    engine::Log::Info("rL");
    return take(R->Color.colorEnum);
  }
  if (pairIn(B, B ? B->verticalListCount : 0)) return take(B->Color.colorEnum);
  if (pairIn(A, A ? A->verticalListCount : 0)) return take(A->Color.colorEnum);
  if (sameOnBothSides(A, B)) return take(A->Color.colorEnum);

  // With true, a car under a tarp gives no colour. The cell ahead may also be one of the four;
  // listing it first gives it precedence.
  for (engine::Vec2Int cell : {SpecialCarFunctions::AheadOf(*car), right, left, below, above}) {
    const CarColor colour = SpecialCarFunctions::ColorOfCell(board, cell, true);
    if (colour != CarColor::None) return take(colour);
  }

  if (!level->tempCarList.empty()) {
    // The last key must be read before pop_back removes it.
    car->Color.colorEnum = SpecialCarFunctions::ColorOfCarTemplate(level->tempCarList.back());
    ChangeCarColor();
    level->tempCarList.pop_back();
    return true;
  }
  return false;  // nothing to take: the car keeps its colour
}

void RainbowCar::ChangeCarColor() {
  CarController* car = carControllerScript.Get();
  if (car == nullptr) return;
  const ColorSet* set = nullptr;
  const char* tag = nullptr;
  // Callers write colorEnum first; it selects the set, whose full record then replaces Color.
  switch (car->Color.colorEnum) {
    case CarColor::Red: set = &red; tag = "RedCar"; break;
    case CarColor::Blue: set = &blue; tag = "BlueCar"; break;
    case CarColor::Orange: set = &orange; tag = "OrangeCar"; break;
    case CarColor::Yellow: set = &yellow; tag = "YellowCar"; break;
    case CarColor::Green: set = &green; tag = "GreenCar"; break;
    case CarColor::Gray: set = &gray; tag = "GrayCar"; break;
    default: return;  // None, Pink, Purple, White: the rainbow look stays
  }
  car->topToBottomSprite = set->topToBottomSprite;
  car->rightToLeftSprite = set->rightToLeftSprite;
  car->bottomToTopSprite = set->bottomToTopSprite;
  gameObject().SetTag(tag);
  car->Color = set->color;
  // The angry bubble keeps the tint the car had when it appeared (frustratedCarsDetails).
}
