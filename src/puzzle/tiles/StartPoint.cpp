/*
 * Brings the player's next car onto the board and previews its way. A load event settles
 * direction, picture and, outside the tutorial, the cell. A tap passes through one of the CallFor
 * methods to SendTrail, which raises the gotTheInput flag shared by the start points; the trail's
 * callback reaches InstantiateCar, which uses up the car, lowers the flag and hands over to the
 * movement check. Trail, entry and hint each pick the car through EnteringCar, so they agree as
 * long as reward and queue stay unchanged in between.
 */
#include "puzzle/tiles/StartPoint.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarTemplateRecord.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

#include <string>

void StartPoint::Awake() {
  EventBroker::OnSetDefaultValuesOnLoad.Subscribe(this, &StartPoint::SetDefaultValuesOnLoad);
  EventBroker::OnSetToturialStartPointDefaultValuesOnLoad.Subscribe(this, &StartPoint::SetToturialStartPointDefaultValuesOnLoad);
  EventBroker::InstantiateCarOnPlayerInput.Subscribe(this, &StartPoint::InstantiateCar);
  EventBroker::ShowSadowCar.Subscribe(this, &StartPoint::ShowShadowCar);
}

void StartPoint::OnDestroy() {
  LeaveLoadEvents();
  EventBroker::InstantiateCarOnPlayerInput.Unsubscribe(this, &StartPoint::InstantiateCar);
  EventBroker::ShowSadowCar.Unsubscribe(this, &StartPoint::ShowShadowCar);
}

// Runs after either load handler and again on destruction, so Unsubscribe has to accept a handler
// that is already gone. A start point left subscribed would take the next placed object's
// direction and cell as its own.
void StartPoint::LeaveLoadEvents() {
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &StartPoint::SetDefaultValuesOnLoad);
  EventBroker::OnSetToturialStartPointDefaultValuesOnLoad.Unsubscribe(this, &StartPoint::SetToturialStartPointDefaultValuesOnLoad);
}

void StartPoint::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder) {
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->startPoint = engine::MakeHandle(this);
  else
    engine::Log::Warning("a start point was placed off the board at {},{}", position.x, position.y);
  TakeLook(direction, spriteOrder);
}

void StartPoint::SetToturialStartPointDefaultValuesOnLoad(int, BoardDirection direction, int spriteOrder,
                                                          const std::vector<int>&) {
  // The tutorial event brings no position, so the board and positionInArray stay as they are.
  useForTutorial = true;
  TakeLook(direction, spriteOrder);
}

void StartPoint::TakeLook(BoardDirection direction, int spriteOrder) {
  Direction = direction;
  if (!startPointSpriteRenderer.IsValid())
    startPointSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (engine::SpriteRenderer* picture = startPointSpriteRenderer.Get()) picture->SetSortingOrder(spriteOrder);
  SetDirection();
  LeaveLoadEvents();
}

void StartPoint::SetDirection() {
  engine::SpriteRenderer* picture = startPointSpriteRenderer.Get();
  // An empty sprite keeps the picture shown, while mirroring is written each time, so turning from
  // Right to Left clears the flip. The tag is set even without a renderer.
  auto show = [&](const engine::SpriteRef& sprite, bool mirrored, const char* tag) {
    if (picture != nullptr) {
      if (sprite) picture->SetSprite(sprite);
      picture->SetFlipX(mirrored);
    }
    gameObject().SetTag(tag);
  };
  // The tag names the side the car comes from, opposite to the way it drives: Down gives
  // "TopStartPoint".
  switch (Direction) {
    case BoardDirection::Down: show(topToBottomSprite, false, "TopStartPoint"); break;
    case BoardDirection::Left: show(rightToLeftSprite, false, "RightStartPoint"); break;
    case BoardDirection::Top: show(bottomToTopSprite, false, "BottomStartPoint"); break;
    case BoardDirection::Right: show(rightToLeftSprite, true, "LeftStartPoint"); break;
    default: break;
  }
}

void StartPoint::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(startPointSpriteRenderer.Get(), DefaultLayer, TutorialLayer);
}

void StartPoint::SetLayerToNormal() { TutorialLayers::ToNormal(startPointSpriteRenderer.Get(), DefaultLayer); }

// ---- car entry

std::string StartPoint::EnteringCar(const LevelStateManager& level, bool* fromReward) {
  // A reward that names no known template is passed over: with a queue of A, B the result is then
  // A and fromReward is false. Nothing is removed here; fromReward tells InstantiateCar which
  // source to use up.
  const bool reward = !level.reward.empty() && engine::Engine::Get().assets().HasTemplate(level.reward);
  if (fromReward != nullptr) *fromReward = reward;
  if (reward) return level.reward;
  return level.tempCarList.empty() ? std::string() : level.tempCarList.front();
}

bool StartPoint::CallForCarInstantiationParticle() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || level->waitForInputState.gotTheInput) return false;
  return SendTrail();
}

bool StartPoint::CallForCarInstantiationParticleOnTutorial() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || level->waitForInputState.gotTheInput || !useForTutorial) return false;
  EventBroker::CallResetTutorialSettings();
  return SendTrail();
}

bool StartPoint::SendTrail() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return false;
  const std::string car = EnteringCar(*level);
  if (car.empty()) {
    engine::Log::Warning("a start point was tapped with no car to bring in");
    return false;
  }
  EventBroker::CallPlaySound("CAR-CLICK");
  // Raised before the trail starts, so a second tap during the flight is refused.
  level->waitForInputState.gotTheInput = true;
  EventBroker::CallSetNextCarMove(PlayableCarType::none);
  CarTemplateRecord record;
  CarTemplateRecord::Read(car, record);
  // The trail can outlast the start point, so the callback holds a handle and does nothing once
  // the object is gone.
  engine::Handle<StartPoint> self = engine::MakeHandle(this);
  EventBroker::CallSetCarTrail(transform().position(), record.color.gradientColor, [self] {
    if (StartPoint* start = self.Get()) start->InstantiateCar();
  });
  return true;
}

void StartPoint::InstantiateCar() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  level->board.movableXs = 0;
  level->board.movableYs = 0;

  bool fromReward = false;
  const std::string key = EnteringCar(*level, &fromReward);
  engine::ObjectHandle made = key.empty() ? engine::ObjectHandle() : level->Instantiation(key, transform().position(), {});
  // Reward and queue are touched only past this check, so a failed attempt keeps the car for the
  // next tap.
  if (!made.IsValid()) {
    // Nothing to place: the tap is given back so the player can try again.
    engine::Log::Error("the entering car \"{}\" could not be made", key);
    level->waitForInputState.gotTheInput = false;
    return;
  }
  if (fromReward) level->reward.clear();
  else level->tempCarList.erase(level->tempCarList.begin());

  EventBroker::CallPlaySound("CAR-IN");
  // This has to come before the tutorial step below, which finds the new car by looking in the
  // start point's cell.
  EventBroker::CallOnSetDefaultValuesOnLoad(made.Get()->GetInstanceID(), Direction, positionInArray, 1, true,
                                            GridGameObjects::CarState::None, 0, Ulvren::CarColor::None);
  if (useForTutorial) {
    engine::Handle<CarController> car;
    if (GridFunctions::TryGetCar(level->board, positionInArray, car)) car->SetLayerToTutorial();
  }

  // The count drops before it is sent: with 5 moves left the event carries "4".
  --level->carLimit;
  EventBroker::CallSetNextCarMoveNumber(std::to_string(level->carLimit));
  EventBroker::CallResetSpecialCarBtn();

  level->waitForInputState.gotTheInput = false;
  level->GoToState(&level->MovementCheckState, nullptr);
  level->MovementCheckState.currentDirection = Direction;
}

// ---- shadow-car hint

bool StartPoint::ShadowDestination(engine::Vec3& destination) const {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return false;
  const BoardState& board = level->board;
  const engine::Vec2Int step = GridFunctions::DirectionStep(Direction);
  // A zero step would keep the walk below on one cell for ever.
  if (step == engine::Vec2Int(0, 0)) return false;
  // The walk begins on the start point's own cell. From (2,0) with step (0,1), a first blocker at
  // (2,4) gives the place of (2,3), and one at (2,1) gives (2,0), a slide that goes nowhere. A
  // blocker at (2,0) puts the cell before it at (2,-1), off the board, so there is no hint.
  for (engine::Vec2Int cell = positionInArray; GridFunctions::IsOnBoard(board, cell); cell = cell + step) {
    ObstacleHandle obstacle;
    engine::Handle<CarController> car;
    if (!GridFunctions::TryGetObstacle(board, cell, obstacle) && !GridFunctions::TryGetCar(board, cell, car)) continue;
    const engine::Vec2Int before = cell - step;
    if (!GridFunctions::IsOnBoard(board, before)) return false;  // the start point's own cell is taken
    engine::ObjectHandle tile;
    // A hole has no tile object to take a position from, so its place is worked out from the cell
    // size.
    if (GridFunctions::TryGetTile(board, before, tile)) destination = tile->transform().position();
    else destination = GridFunctions::CellToWorld(before, WaitForInputState::CellSize(*level));
    return true;
  }
  return false;
}

void StartPoint::ShowShadowCar(int instanceID) {
  if (instanceID != gameObject().GetInstanceID()) return;
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // The reasons for showing no hint are checked before anything is created, so these returns leave
  // nothing behind.
  CarTemplateRecord record;
  if (!CarTemplateRecord::Read(EnteringCar(*level), record)) return;
  engine::Vec3 destination;
  if (!ShadowDestination(destination)) return;

  engine::ObjectHandle made = level->Instantiation(shadowCar, transform().position(), {});
  engine::SpriteRenderer* shadow = made.IsValid() ? made->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (shadow == nullptr) {
    engine::Log::Warning("the shadow car \"{}\" could not be made", shadowCar);
    if (made.IsValid()) engine().Destroy(made.Get());
    return;
  }
  lastShadowCar = engine::MakeHandle(shadow);
  switch (Direction) {
    case BoardDirection::Down: shadow->SetSprite(record.topToBottomSprite); break;
    case BoardDirection::Left: shadow->SetSprite(record.rightToLeftSprite); break;
    case BoardDirection::Top: shadow->SetSprite(record.bottomToTopSprite); break;
    case BoardDirection::Right: shadow->SetSprite(record.rightToLeftSprite); shadow->SetFlipX(true); break;
    default: break;
  }
  // Shown only while it slides.
  shadow->SetEnabled(false);
  StartRoutine([&] { return shadowCarAnimation(kFirstSlideDelay, destination); });
}

engine::Routine StartPoint::shadowCarAnimation(float delay, engine::Vec3 shadowDestination) {
  co_await engine::WaitForSeconds(delay);
  // Destroying the shadow empties this handle, which is what ends the chain: no further slide is
  // started.
  engine::SpriteRenderer* shadow = lastShadowCar.Get();
  if (shadow == nullptr) co_return;
  shadow->SetEnabled(true);
  shadow->transform().SetPosition(transform().position());
  engine::Tweens::Move(shadow->gameObject(), shadowDestination, shadowCarSpeed).SetEase(engine::Ease::OutCirc);
  // The next slide is timed from the start of this one. At 0.8 s the shadow hides after 1.0 s,
  // well before 1.67 s; a shadowCarSpeed above about 1.47 would let this hiding fall into the
  // following slide.
  StartRoutine([&] { return shadowCarAnimation(kSlideEvery, shadowDestination); });
  co_await engine::WaitForSeconds(shadowCarSpeed + 0.2f);
  if (engine::SpriteRenderer* still = lastShadowCar.Get()) still->SetEnabled(false);
}

// ---- tutorial pulse and pointer

void StartPoint::Highlight() {
  // One pulse takes 1 s and restarts from the second tween's completion. The callbacks go through
  // a handle, so the chain stops once the start point is destroyed.
  engine::Handle<StartPoint> self = engine::MakeHandle(this);
  engine::Tweens::Scale(gameObject(), 1.4f, 0.5f).OnComplete([self] {
    StartPoint* start = self.Get();
    if (start == nullptr) return;
    engine::Tweens::Scale(start->gameObject(), 1.0f, 0.5f).OnComplete([self] {
      if (StartPoint* again = self.Get()) again->Highlight();
    });
  });
}

void StartPoint::ResetHighlight() {
  // Killing comes first; in the other order it would also remove the scale back to 1.
  engine::Tweens::KillTweensOf(gameObject());
  engine::Tweens::Scale(gameObject(), 1.0f, 0.5f);
}

void StartPoint::DestroyToturialPointer() {
  if (engine::Object* pointer = toturialPointer.Get()) engine().Destroy(pointer);
  toturialPointer = {};
}
