/*
 * Runs one car from its placement on the board to its removal, mostly by answering broadcasts.
 * Awake subscribes it; the load broadcast then writes it into its cell, turns it, and splits its
 * state bits into work done at once (the tarp) and work left until all animations end (lock and
 * sleep mark). Movement results arrive through SetMovementDetails, which raises the car's own
 * signals, and the first OnCarFristMove ends the drive-in. Handlers meant to run once unsubscribe
 * themselves, and OnDestroy drops whatever is still connected.
 */
#include "puzzle/car/CarController.h"

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/Movement.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

#include <numbers>
#include <vector>

namespace {

using State = GridGameObjects::CarState;


// Draws from the level's generator while a level exists and from the global one otherwise, so
// callers need no null check.
engine::Random& Rng() {
  LevelStateManager* level = LevelStateManager::Instance();
  return level ? level->Rng() : engine::Random::Global();
}

}  // namespace

void CarController::Awake() {
  // Handles that are already set are kept; only invalid ones are looked up on the car's own
  // object.
  if (!carSpriteRenderer.IsValid()) carSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (!carDestructionScript.IsValid()) carDestructionScript = engine::MakeHandle(GetComponent<CarDestruction>());
  if (!fallDownAnimation.IsValid()) fallDownAnimation = engine::MakeHandle(GetComponent<ObjectFallDownAnimation>());
  EventBroker::OnIncreaseLifeTime.Subscribe(this, &CarController::IncreaseLifeTime);
  EventBroker::OnAddFrustratedCarsToTheList.Subscribe(this, &CarController::addFrustratedCars);
  EventBroker::OnSetCarDefaultValuesOnLoad.Subscribe(this, &CarController::SetDefaultValuesOnLoad);
  EventBroker::onFirstMoveDone.Subscribe(this, &CarController::PlayCarBreathingAnimation);
  EventBroker::OnResetLifeTime.Subscribe(this, &CarController::ResetLifeTime);
}

void CarController::Start() {
  if (LevelStateManager* level = LevelStateManager::Instance()) ColorFunctions::AddToColor(level->board, Color.colorEnum);
  // Built once and pushed as it stands by addFrustratedCars, so a later change of Color would not
  // show in it.
  frustratedCarsDetails = {gameObject().GetInstanceID(), Color.color, gameObject().handle()};
}

void CarController::OnDestroy() {
  EventBroker::OnIncreaseLifeTime.Unsubscribe(this, &CarController::IncreaseLifeTime);
  EventBroker::OnAddFrustratedCarsToTheList.Unsubscribe(this, &CarController::addFrustratedCars);
  EventBroker::OnSetCarDefaultValuesOnLoad.Unsubscribe(this, &CarController::SetDefaultValuesOnLoad);
  EventBroker::onFirstMoveDone.Unsubscribe(this, &CarController::PlayCarBreathingAnimation);
  EventBroker::OnResetLifeTime.Unsubscribe(this, &CarController::ResetLifeTime);
  // These two are subscribed only for sleeping or locked cars and normally remove themselves; a
  // car destroyed before the animations end still has them pending.
  EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &CarController::StartSleeping);
  EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &CarController::SetUpCarLock);
  // 0 means not connected; resetting it afterwards keeps a second disconnect from happening.
  if (firstMoveEnd_ != 0) OnCarFristMove.Disconnect(firstMoveEnd_);
  firstMoveEnd_ = 0;
  // A car that goes while it drives must not leave the transition waiting for it.
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    std::erase(level->movingCars, gameObject().GetInstanceID());
  }
}

// The object id is ignored, so whichever car is still subscribed takes these values. The
// unsubscribe at the end makes each car do so once, which means a car must receive its placement
// before another one subscribes.
void CarController::SetDefaultValuesOnLoad(int, BoardDirection direction, engine::Vec2Int position, int spriteOrder,
                                           bool canMove, GridGameObjects::CarState state, int locks,
                                           Ulvren::CarColor onCarObstacleColor) {
  if (engine::ParticleSystem* smoke = smokeParticle.Get()) smoke->Stop();
  // Set before the state bits are handled, because SetUpTarp passes this position on to the cover.
  currentPositionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  // GetCell also gives null for a cell whose record is not made yet. The car is then in no slot,
  // but the rest of the set-up still runs.
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->car = engine::MakeHandle(this);
  else
    engine::Log::Warning("a car was placed off the board at {},{}", position.x, position.y);
  currentDirection = direction;
  if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) body->SetSortingOrder(spriteOrder);
  if (canMove) {
    if (level != nullptr) GridFunctions::MarkAsMovable(level->board, position);
    // The id check keeps the car to a single connection, which OnCarFirstMoveEnd removes.
    if (firstMoveEnd_ == 0) firstMoveEnd_ = OnCarFristMove.Connect([this] { OnCarFirstMoveEnd(); });
    EventBroker::CallPlaySound("CAR-IN");
    carInIsPlaying = true;
  }
  carState = state;
  const int lowByte = static_cast<int>(state) & 0xFF;
  // Walks the low byte one bit at a time, so combined states each get their own set-up. For 5
  // (binary 101) it handles 1, skips 2, handles 4 and stops at 8; for 0 the loop does not run.
  for (int bit = 1; bit <= lowByte; bit <<= 1) {
    if ((lowByte & bit) == 0) continue;
    switch (static_cast<State>(bit)) {
      case State::Locked:
        EventBroker::OnAllAnimationsEnd.Subscribe(this, &CarController::SetUpCarLock);
        // Kept now because SetUpCarLock, which reads it, runs only when all animations have ended.
        numberOfLocks = locks;
        break;
      case State::Sleeping: EventBroker::OnAllAnimationsEnd.Subscribe(this, &CarController::StartSleeping); break;
      case State::UnderTarp: SetUpTarp(static_cast<int>(onCarObstacleColor)); break;
      default: break;
    }
  }
  // Needs currentDirection from above, and raises OnDirectionChange once position and state are in
  // place.
  SetCarDirection();
  EventBroker::OnSetCarDefaultValuesOnLoad.Unsubscribe(this, &CarController::SetDefaultValuesOnLoad);
}

// Sorts a movement result three ways. A car in state None with a real step registers as movable. A
// zero step or a car in another state ends the drive-in, marks its lines for the colour scan and
// raises OnSpecialMove. Type none ends the drive-in and does nothing more.
void CarController::SetMovementDetails(const MovementCheckState::MovementDetails& details) {
  movementDetails_ = details;
  using Type = MovementCheckState::MovenmentType;
  if (details.deltaMovement == engine::Vec2Int(0, 0) || details.movenmentType == Type::none ||
      carState != GridGameObjects::CarState::None) {
    // Raised before the type is tested, so a car that stays put still gets its first-move
    // clean-up.
    OnCarFristMove();
    if (details.movenmentType == Type::none) return;
    if (LevelStateManager* level = LevelStateManager::Instance())
      GridFunctions::MarkAsMatching(level->board, currentPositionInArray);
    OnSpecialMove();
    return;
  }
  OnRegisterCarASMovables();
}

// Sets the picture, the moving axis and the smoke from currentDirection. A direction outside the
// four leaves all of them as they were, but OnDirectionChange is still raised.
void CarController::SetCarDirection() {
  engine::SpriteRenderer* body = carSpriteRenderer.Get();
  constexpr float kPi = std::numbers::pi_v<float>;
  bool known = true;
  float smokeTurn = 0;  // radians about z
  auto show = [&](engine::Vec3 axis, const engine::SpriteRef& sprite, bool mirrored, float turn) {
    movingAxis = axis;
    smokeTurn = turn;
    if (body == nullptr) return;
    // A missing sprite keeps the current picture, while the mirroring below is applied either way.
    if (sprite) body->SetSprite(sprite);
    body->SetFlipX(mirrored);
  };
  switch (currentDirection) {
    // The axis is in world terms with y upward, so Down is −1 here although its grid step is +1
    // row.
    case BoardDirection::Down: show({0, -1, 0}, topToBottomSprite, false, kPi); break;
    case BoardDirection::Left: show({-1, 0, 0}, rightToLeftSprite, false, kPi / 2); break;
    case BoardDirection::Top: show({0, 1, 0}, bottomToTopSprite, false, 0); break;
    // Right reuses the leftward sprite mirrored; the other directions must pass false to clear a
    // flip left from before.
    case BoardDirection::Right: show({1, 0, 0}, rightToLeftSprite, true, -kPi / 2); break;
    default: known = false; break;
  }
  if (known) {
    if (engine::ParticleSystem* smoke = smokeParticle.Get()) {
      engine::Transform& t = smoke->transform();
      const engine::Vec3 euler = t.localEulerAngles();
      // Only z is replaced, converted from radians: Left's π/2 becomes 90 and Right's −π/2 becomes
      // −90.
      t.SetLocalEulerAngles({euler.x, euler.y, smokeTurn * 180.0f / kPi});
      const engine::Vec3 size = Movement::CellSize();
      // Half a cell against the moving axis puts the smoke behind the car. Moving Left in a cell 1
      // wide gives x = −0.5 · 1 · −1 = +0.5.
      t.SetLocalPosition({-0.5f * size.x * movingAxis.x, -0.5f * size.y * movingAxis.y, -0.5f * size.z * movingAxis.z});
    }
  }
  OnDirectionChange();
}

void CarController::SetUpTarp(int obstacleColor) {
  // The negative test must come first, since a negative index cast to size_t would turn into a
  // huge one.
  if (obstacleColor < 0 || static_cast<size_t>(obstacleColor) >= tarpTemplates.size()) {
    engine::Log::Warning("the car \"{}\" has no tarp of colour index {}", gameObject().name(), obstacleColor);
    return;
  }
  engine::AssetHandle<engine::Object> made =
      engine().assets().InstantiateAsync(tarpTemplates[static_cast<size_t>(obstacleColor)], &gameObject());
  // Waits for the instance, because the lines below use the cover at once.
  engine::Object* cover = made.WaitForCompletion();
  if (cover == nullptr) {
    engine::Log::Warning("the car \"{}\" could not make its tarp", gameObject().name());
    return;
  }
  tarp = cover->handle();
  tarpSpriteRenderer = engine::MakeHandle(cover->GetComponentInChildren<engine::SpriteRenderer>(true));
  const LevelStateManager* level = LevelStateManager::Instance();
  const int columns = level ? level->board.numberOfColumns() : 0;
  // The broadcast carries the cover's own id, not the car's. The last value is the same sum as
  // GridFunctions::ObjectSortingOrder: cell (2, 3) on 6 columns gives 2 + 3·6 = 20.
  EventBroker::CallOnSetDefaultValuesOnLoad(cover->GetInstanceID(), BoardDirection::Top, currentPositionInArray,
                                            currentPositionInArray.x + currentPositionInArray.y * columns);
  if (ObjectFallDownAnimation* drop = fallDownAnimation.Get()) drop->spriteRendrer = tarpSpriteRenderer;
  // The cover is not drawn from here until its renderer is enabled again; the fall animation
  // already holds the handle to it.
  if (engine::SpriteRenderer* cover_ = tarpSpriteRenderer.Get()) cover_->SetEnabled(false);
}

// Shows the sleep mark and places it on the car's cell. It unsubscribes even when the mark is
// missing, so the warning comes once.
void CarController::StartSleeping() {
  if (engine::Object* mark = sleeping.Get()) {
    mark->SetActive(true);
    const LevelStateManager* level = LevelStateManager::Instance();
    const int columns = level ? level->board.numberOfColumns() : 0;
    EventBroker::CallOnSetDefaultValuesOnLoad(mark->GetInstanceID(), BoardDirection::Top, currentPositionInArray,
                                              currentPositionInArray.x + currentPositionInArray.y * columns);
  } else {
    engine::Log::Warning("the car \"{}\" has no sleep mark", gameObject().name());
  }
  EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &CarController::StartSleeping);
}

void CarController::SetUpCarLock() {
  // A locked car has at least one lock, so a level value of 0 counts as 1 before the animator
  // reads it.
  if (numberOfLocks == 0) numberOfLocks = 1;
  if (engine::Object* lock = carLock.Get()) lock->SetActive(true);
  EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &CarController::SetUpCarLock);
  if (engine::Animator* animator = carLockAnimator.Get()) {
    animator->SetTrigger("Enter");
    animator->SetInteger("lockNum", numberOfLocks);
  }
}

// Ends the drive-in. Disconnecting itself makes it run once, although SetMovementDetails may raise
// OnCarFristMove on many turns.
void CarController::OnCarFirstMoveEnd() {
  EventBroker::CallMoveCounterTrail(transform().position());
  // Without the flag, a car that was never highlighted would be moved to a layer name nobody had
  // remembered.
  if (wasSetToTutorial) SetLayerToNormal();
  carInIsPlaying = false;
  if (firstMoveEnd_ != 0) OnCarFristMove.Disconnect(firstMoveEnd_);
  firstMoveEnd_ = 0;
}

void CarController::IncreaseLifeTime() {
  ++lifeTime;
  ++stopTime;
}

void CarController::ResetLifeTime() {
  lifeTime = 0;
  stopTime = 0;
}

void CarController::addFrustratedCars() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || !enableFrustrationReaction) return;
  // At least one of the two counts must be exactly 2; 3 does not qualify.
  if (verticalListCount != 2 && horizontalListCount != 2) return;
  const int limit = level->frustrationLimit;
  // The zero case is split off because a modulo by 0 is undefined. A limit of 3 passes at stopTime
  // 0, 3 and 6; a limit of 0 passes only at stopTime 0.
  const bool onTheBeat = limit == 0 ? stopTime == 0 : stopTime % limit == 0;
  if (onTheBeat) level->frustratedCars.push_back(frustratedCarsDetails);
}

void CarController::PlayCarBreathingAnimation() {
  // Unsubscribing first keeps a later broadcast from starting a second breathing routine beside
  // the running one.
  EventBroker::onFirstMoveDone.Unsubscribe(this, &CarController::PlayCarBreathingAnimation);
  if (playCarBreathing) StartRoutine([this] { return CarBreathingAnimation(); });
}

// Each pass waits a random 0.5 to 1.5 seconds, acts at most once and starts its own successor, so
// cars drift out of step with one another.
engine::Routine CarController::CarBreathingAnimation() {
  co_await engine::WaitForSeconds(Rng().Range(0.5f, 1.5f));
  if (carState != GridGameObjects::CarState::None || isCurrentlyMoving) {
    // A car that moves or has a special state is brought back to normal size, which also clears a
    // scale left by an interrupted breath.
    engine::Tweens::Scale(gameObject(), engine::Vec3(1, 1, 1), 0.2f);
  } else if (Rng().Range(0, 100) <= 5) {
    EventBroker::CallPlayCarBreathingAnimation(gameObject().handle());
  }
  // The successor is a separate routine, so this one finishes after the next frame and no chain of
  // waiting callers builds up.
  StartRoutine([this] { return CarBreathingAnimation(); });
  co_await engine::NextFrame();
}

void CarController::SetLayerToTutorial() {
  if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) {
    // Remembered before the move so that SetLayerToNormal can undo it; a body on "Obstacles" goes
    // to "TutorialObstacles". Call this once per highlight, since a second call would remember the
    // tutorial layer as the default.
    DefaultLayer = body->sortingLayerName();
    TutorialLayer = "Tutorial" + DefaultLayer;
    body->SetSortingLayerName(TutorialLayer);
  }
  if (engine::SpriteRenderer* lock = carLockSpriteRenderer.Get()) {
    lockDefaultLayer = lock->sortingLayerName();
    lockTutorialLayer = "Tutorial" + DefaultLayer;
    lock->SetSortingLayerName(lockTutorialLayer);
  } else {
    engine::Log::Warning("Lock Is Null");
  }
  // Set even without a lock or body, so OnCarFirstMoveEnd will end the highlight.
  wasSetToTutorial = true;
}

// Relies on the names stored by SetLayerToTutorial, so it belongs after that call.
void CarController::SetLayerToNormal() {
  if (engine::SpriteRenderer* body = carSpriteRenderer.Get()) body->SetSortingLayerName(DefaultLayer);
  wasSetToTutorial = false;
  // The lock returns to its own remembered layer, which may differ from the body's.
  if (engine::SpriteRenderer* lock = carLockSpriteRenderer.Get()) lock->SetSortingLayerName(lockDefaultLayer);
}
