/*
 * Runs the turn-start steps, then turns one finger's touch into a tap on a start point. StateEnter
 * goes straight through its steps, and a switch of state made by one of them is noticed by
 * comparing currentState with this. Afterwards StateUpdate calls GetInput, which reads the pointer
 * and hands its cell to Press, Hold and ReleasedOn. These share the press in progress,
 * lastStartPoint and lastTouchPossition, which ResetStartPoint clears. The count
 * timesInWaitForInputEnter links both halves: a tap zeroes it and the next entry reads it.
 */
#include "puzzle/states/WaitForInputState.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarTemplateRecord.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/StartPoint.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"

#include "engine/rendering/Camera.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"

namespace {

// A pressed tile goes to half brightness, while its start point keeps its colours and turns half
// transparent.
constexpr engine::Color kPressedTile{0.5f, 0.5f, 0.5f, 1.0f};
constexpr engine::Color kPressedStartPoint{1.0f, 1.0f, 1.0f, 0.5f};

// Tile and start point are handled separately, so a missing object or picture on one side does not
// stop the other from being coloured.
void Tint(const engine::Handle<Tiles>& tile, const engine::Handle<StartPoint>& startPoint, engine::Color tileColour,
          engine::Color startPointColour) {
  if (const Tiles* floor = tile.Get())
    if (engine::SpriteRenderer* picture = floor->tileSpriteRenderer.Get()) picture->SetColor(tileColour);
  if (const StartPoint* start = startPoint.Get())
    if (engine::SpriteRenderer* picture = start->startPointSpriteRenderer.Get()) picture->SetColor(startPointColour);
}

}  // namespace

void WaitForInputState::StateEnter(LevelStateManager& manager) {
  // Board objects that act once a turn; the roller only after a tap was taken.
  if (manager.timesInWaitForInputEnter == 0) EventBroker::CallOnRollerCarMove();
  EventBroker::CallOnHelipadCheck();
  EventBroker::CallOnOnAccidentCheck();
  EventBroker::CallOnTrainMovementCheck();
  EventBroker::CallOnConstructionWorkerMovementCheck(BoardDirection::Down);
  EventBroker::CallOnConstructionWorkerMovementStart(BoardDirection::Down);
  // Counted on every entry, so a second entry without a new tap, as after the garage animation,
  // does not move the roller again.
  ++manager.timesInWaitForInputEnter;

  manager.ShowBackground();

  // The car queue: refilled when it ran dry; with no colour left a clear-the-board level is won,
  // any other level takes a random colour of its own.
  if (!manager.availableCarsList.empty()) {
    // Refilled only once it is empty, so an order drawn by the shuffle lasts until the queue is
    // used up. Unshuffled, the list is copied backwards: A, B, C becomes C, B, A.
    if (manager.tempCarList.empty()) {
      if (manager.shuffleCarList)
        manager.tempCarList = manager.ShuffleList(manager.availableCarsList);
      else
        manager.tempCarList.assign(manager.availableCarsList.rbegin(), manager.availableCarsList.rend());
    }
  } else if (manager.currentLevelObjective == Ulvren::LevelData::Objective::ClearTheBoard) {
    manager.finishState.finishState = FinishState::FinishStates::Win;
    // The switch does not end this method; the finish test and the garage step below skip
    // themselves because the current state has changed.
    manager.GoToState(&manager.finishState, nullptr);
  } else if (!manager.carsList.empty()) {
    // availableCarsList was empty, so its front is the car just drawn, and both lists now hold
    // that same car.
    manager.availableCarsList.push_back(manager.ShuffleList(manager.carsList).front());
    manager.tempCarList.push_back(manager.availableCarsList.front());
  }

  // Praise for matches chained in the last turn.
  const int chained = manager.numberOfconsecutiveMatches;
  // Zero or one match earns no praise; 2, 3 and 4 or more each have their own text and sound.
  if (chained == 2) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::KhoobBood);
    EventBroker::CallPlaySoundGroup("KOOBBOOD-GROUP");
  } else if (chained == 3) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::Afarin);
    EventBroker::CallPlaySoundGroup("AFFARIN-GROUP");
  } else if (chained > 3) {
    EventBroker::CallShowShowAnnouncingTexts(Ulvren::AnnouncingTextType::DametGarm);
    EventBroker::CallPlaySoundGroup("DAMETGARM-GROUP");
  }
  // Cleared here so that another entry in the same turn does not praise the same chain twice.
  manager.numberOfconsecutiveMatches = 0;

  UIShowFinishPanel(manager);
  if (manager.currentState == this) UIShowNewCar(manager);

  manager.numberOfCarGroupsMatched = 0;
  manager.numberOfCarsMovedOut = 0;
  manager.numberOfCarsDestroyed = 0;
}

void WaitForInputState::StateUpdate(LevelStateManager& manager) {
  // Touches are not read during a pause, so a finger may lift unnoticed; ReadPointer and Press
  // cope with what is left over.
  if (!manager.pauseList.empty()) return;
  GetInput(manager);
}

void WaitForInputState::StateExit(LevelStateManager& manager) {
  ResetStartPoint();
  if (!manager.isTutorial && !manager.fistMoveDone) {
    engine::Log::Info("fist move done");
    EventBroker::CallonFirstMoveDone();
    manager.fistMoveDone = true;
  }
  // A special-car button took the garage reward's place while waiting: the reward comes back.
  if (!manager.lastReward.empty()) {
    manager.reward = manager.lastReward;
    manager.lastReward.clear();
  }
}

void WaitForInputState::UIShowNewCar(LevelStateManager& manager) {
  // The garage meter is full: the reward car is chosen and the garage animation holds the turn;
  // the turn start then runs again when the effects wait comes back here. A meter that needs no
  // move would give a reward at every turn start, so it gives none.
  if (manager.currentState == this && !manager.garageIsHidden && manager.requiredMovesToGetReward >= 1 &&
      manager.numberOfMoves() == manager.requiredMovesToGetReward) {
    EventBroker::CallPlaySound("GARAGE-OPEN");
    // Zeroed before the switch: the turn start runs again after the animation, and a meter still
    // at the required count would give a second reward.
    manager.SetNumberOfMoves(0);
    const int count = static_cast<int>(manager.rewardList.size());
    if (count == 0) {
      engine::Log::Warning("the garage meter is full but the level has no reward car");
    } else if (manager.shuffleReward) {
      manager.reward = manager.rewardList[static_cast<size_t>(manager.Rng().Range(0, count))];
    } else {
      // The index is checked against this list's size before use, then steps round it: with three
      // rewards, index 2 gives the last one and (2 + 1) % 3 returns to 0.
      if (manager.rewardListIndex < 0 || manager.rewardListIndex >= count) manager.rewardListIndex = 0;
      manager.reward = manager.rewardList[static_cast<size_t>(manager.rewardListIndex)];
      manager.rewardListIndex = (manager.rewardListIndex + 1) % count;
    }
    manager.GoToState(&manager.vfxState, nullptr);
    manager.SetNumberOfMoves(0);
    EventBroker::CallPlayGarageAnimation();
  }

  // Also true right after the garage branch above, so the preview waits for the turn start that
  // follows the animation.
  if (manager.currentState != this) return;
  const std::string next = StartPoint::EnteringCar(manager);
  if (next.empty()) return;
  CarTemplateRecord record;
  if (CarTemplateRecord::Read(next, record)) EventBroker::CallSetNextCarMove(record.color.carType);
}

void WaitForInputState::UIShowFinishPanel(LevelStateManager& manager) {
  if (manager.currentState != this) return;
  // Both sets must be complete. With 2 of 3 main objectives done and carLimit 0 the level is lost;
  // with 3 of 3 and no second objectives it is won, even at carLimit 0.
  const bool objectivesOpen = manager.numberOfCompletedObjectives < manager.numberOfObjectives ||
                              manager.numberOfCompletedSecondObjectives < manager.numberOfSecondObjectives;
  if (objectivesOpen && manager.carLimit > 0) {
    EventBroker::CallOnSmogCheck();
    return;
  }
  // Objectives done win whatever moves are left; open ones with no move left lose.
  manager.finishState.finishState = objectivesOpen ? FinishState::FinishStates::Lose : FinishState::FinishStates::Win;
  manager.GoToState(&manager.finishState, nullptr);
  EventBroker::CallOnSmogCheck();
}

// A frame without a touch also returns false, but leaves the press alone, since nothing was
// released or cancelled.
bool WaitForInputState::ReadBoardPointer(LevelStateManager& manager, Pointer& pointer) {
  pointer = ReadPointer(manager);
  if (pointer.canceled) {
    ResetStartPoint();
    return false;
  }
  if (!pointer.located) {
    if (pointer.released) ResetStartPoint();
    return false;
  }
  return true;
}

// On the frame a finger goes down both Press and Hold run, in that order, so Hold compares the
// cell with the press just stored.
void WaitForInputState::GetInput(LevelStateManager& manager) {
  Pointer pointer;
  if (!ReadBoardPointer(manager, pointer)) return;
  if (pointer.pressed) Press(manager, pointer.cell, true);
  if (pointer.held) Hold(pointer.cell);
  if (!pointer.released) return;
  if (engine::Handle<StartPoint> start = ReleasedOn(manager, pointer.cell); start.IsValid()) {
    // Marks the tap as taken, so the next turn start lets the roller move.
    manager.timesInWaitForInputEnter = 0;
    start->CallForCarInstantiationParticle();
    EventBroker::CallOnInstantiateCarSpawnParticle(start->gameObject().GetInstanceID());
  }
  // Every release ends the press, whether or not it counted as a tap.
  ResetStartPoint();
}

void WaitForInputState::ResetStartPoint() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || !lastStartPoint.IsValid()) return;
  engine::Handle<Tiles> tile;
  if (!GridFunctions::TryGetTile(level->board, lastTouchPossition, tile)) return;
  // White is the untinted colour, so this does no harm to a press that was stored without a tint.
  Tint(tile, lastStartPoint, engine::Color::white(), engine::Color::white());
  lastStartPoint = {};
  lastTouchPossition = {0, 0};
}

bool WaitForInputState::TryGetStartPoint(engine::Vec2Int gridLocation, engine::Handle<StartPoint>& startPoint) const {
  startPoint = {};
  LevelStateManager* level = LevelStateManager::Instance();
  return level != nullptr && GridFunctions::TryGetStartPoint(level->board, gridLocation, startPoint);
}

engine::Vec2 WaitForInputState::CellSize(const LevelStateManager& manager) {
  const engine::SpriteRenderer* reference = manager.baseGrid.Get();
  // The empty size is turned down by the test for positive sizes in ScreenToCell, which leaves the
  // pointer unlocated.
  if (reference == nullptr) return {};  // no board to touch yet
  return GridFunctions::CellSizeOf(reference);
}

bool WaitForInputState::ScreenToCell(const LevelStateManager& manager, engine::Vec2 screen, engine::Vec2Int& cell) {
  const engine::Camera* camera = manager.mainCamera.Get();
  const engine::Vec2 size = CellSize(manager);
  if (camera == nullptr || size.x <= 0 || size.y <= 0) return false;
  cell = GridFunctions::WorldToCell(camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f}), size);
  return true;
}

// Follows one finger by its id across frames until it ends or is cancelled. Other fingers are
// ignored meanwhile and cannot take over later: if finger 1 lands while finger 0 is followed, it
// must lift and touch again after finger 0 has gone.
WaitForInputState::Pointer WaitForInputState::ReadPointer(const LevelStateManager& manager) {
  Pointer pointer;
  const engine::Input& input = engine::Input::Get();
  const engine::Touch* touch = following_ ? input.FindTouch(followedFinger_) : nullptr;
  // Covers both no finger followed and a followed finger that vanished unseen. Only a touch in its
  // Began phase is picked up, so a finger already resting on the screen starts nothing.
  if (touch == nullptr) {
    following_ = false;
    for (const engine::Touch& candidate : input.touches())
      if (candidate.phase == engine::TouchPhase::Began) {
        touch = &candidate;
        followedFinger_ = candidate.fingerId;
        following_ = true;
        break;
      }
  }
  if (touch == nullptr) return pointer;
  switch (touch->phase) {
    case engine::TouchPhase::Began: pointer.pressed = pointer.held = true; break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary: pointer.held = true; break;
    case engine::TouchPhase::Ended: pointer.released = true; break;
    case engine::TouchPhase::Canceled: pointer.canceled = true; break;
  }
  // Following stops here, but the cell is still worked out below, because a release needs its
  // place.
  if (pointer.released || pointer.canceled) following_ = false;
  pointer.located = ScreenToCell(manager, touch->position, pointer.cell);
  return pointer;
}

void WaitForInputState::Press(LevelStateManager& manager, engine::Vec2Int cell, bool tint) {
  engine::Handle<Tiles> tile;
  engine::Handle<StartPoint> start;
  // Returns before the old press is dropped; when the new cell differs, the Hold that follows in
  // GetInput drops it.
  if (!GridFunctions::TryGetTile(manager.board, cell, tile) || !TryGetStartPoint(cell, start)) return;
  // A press left over from before a panel paused the level loses its tint.
  ResetStartPoint();
  lastTouchPossition = cell;
  lastStartPoint = start;
  // An untinted press is remembered all the same, so the tutorial state can still pass its release
  // on to the start point.
  if (tint) Tint(tile, start, kPressedTile, kPressedStartPoint);
}

void WaitForInputState::Hold(engine::Vec2Int cell) {
  // Only Press stores a start point, so sliding back does not revive the press: down on (2, 0),
  // across to (3, 0) and back to (2, 0) ends with no tap.
  if (lastStartPoint.IsValid() && !(cell == lastTouchPossition)) ResetStartPoint();
}

// Whether the cell is free is tested at the release, not at the press, so a car that arrived in
// between blocks the tap. Comparing with lastStartPoint also catches a finger that changed cells
// on the very frame it lifted, when Hold does not run.
engine::Handle<StartPoint> WaitForInputState::ReleasedOn(LevelStateManager& manager, engine::Vec2Int cell) {
  engine::Handle<StartPoint> start;
  ObstacleHandle obstacle;
  engine::Handle<CarController> car;
  if (!TryGetStartPoint(cell, start) || GridFunctions::TryGetObstacle(manager.board, cell, obstacle) ||
      GridFunctions::TryGetCar(manager.board, cell, car) || !lastStartPoint.IsValid() || !(start == lastStartPoint))
    return {};
  return start;
}
