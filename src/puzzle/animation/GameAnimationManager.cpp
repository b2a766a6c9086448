/*
 * Plays the timed effects on board pieces and the moves counter, mostly in answer to EventBroker
 * events. Effects with waits run as routines that hold object handles and resolve them again after
 * each wait, because a piece or the level may be gone by then. Piece removal and move adding
 * report their start and end to LevelStateManager under one shared name. The conversion of moves
 * left keeps no loop of its own: each call looks at carLimit and either shows one more car or
 * finishes.
 */
#include "puzzle/animation/GameAnimationManager.h"

#include "puzzle/animation/ObjectiveAndObstractAnimation.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"
#include "foundation/scene/GameSceneManager.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/time/Tweens.h"

#include <fmt/format.h>

#include <string>

namespace {

constexpr const char* kCarDestroyAnimation = "CarDestroyAnimation";
constexpr const char* kAddingMoves = "AddingMoves";
// The conversion's step sounds go up to this one, which every later car repeats.
constexpr int kLastCarToScoreSound = 16;

}  // namespace

void GameAnimationManager::OnEnable() { Listen(true); }

void GameAnimationManager::OnDestroy() { Listen(false); }

// Removing first makes the result the same however often this is called. Every handler subscribed
// in the lower half needs its matching removal in the upper half, or it would run twice per event
// after a second enable and stay registered after destruction.
void GameAnimationManager::Listen(bool on) {
  // Enabled again after a pause: one subscription only.
  EventBroker::StartDestroyAnimation.Unsubscribe(this, &GameAnimationManager::StartCarDestroyAnimation);
  EventBroker::StartSpawnAnimation.Unsubscribe(this, &GameAnimationManager::StartCarSpownAnimation);
  EventBroker::PlayCarBreathingAnimation.Unsubscribe(this, &GameAnimationManager::PlayCarBreathingAnimation);
  EventBroker::PlayCarToScoreAnimation.Unsubscribe(this, &GameAnimationManager::PlayCarToScoreAnimation);
  if (!on) return;
  EventBroker::StartDestroyAnimation.Subscribe(this, &GameAnimationManager::StartCarDestroyAnimation);
  EventBroker::StartSpawnAnimation.Subscribe(this, &GameAnimationManager::StartCarSpownAnimation);
  EventBroker::PlayCarBreathingAnimation.Subscribe(this, &GameAnimationManager::PlayCarBreathingAnimation);
  EventBroker::PlayCarToScoreAnimation.Subscribe(this, &GameAnimationManager::PlayCarToScoreAnimation);
}

// ---- destroy

void GameAnimationManager::StartCarDestroyAnimation(const bus::SceneObject& car) {
  // The routine takes its handle by value, so the coroutine keeps its own copy once the event's
  // reference is no longer valid.
  StartRoutine([&] { return CarDestroyAnimation(car); });
}

// The piece swells for 0.1 s, then shrinks towards nothing. The second wait is shorter than the
// shrink, so the hold ends and the piece is released 0.3 s after the start.
engine::Routine GameAnimationManager::CarDestroyAnimation(engine::ObjectHandle car) {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart(kCarDestroyAnimation);
  if (engine::Object* piece = car.Get()) engine::Tweens::Scale(*piece, 1.2f, 0.1f);
  co_await engine::WaitForSeconds(0.1);
  if (engine::Object* piece = car.Get()) engine::Tweens::Scale(*piece, 0.0f, 0.3f);
  co_await engine::WaitForSeconds(0.2);
  // The entry goes even when the piece went some other way meanwhile, so the turn goes on.
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kCarDestroyAnimation);
  Release(car);
}

void GameAnimationManager::Release(const engine::ObjectHandle& piece) {
  engine::Object* object = piece.Get();
  if (object == nullptr) return;
  if (!engine().assets().ReleaseInstance(object)) engine().Destroy(object);
}

// ---- hit (nothing raises it)

void GameAnimationManager::StartCarSpownAnimation(const bus::SceneObject& car) { StartRoutine([&] { return CarHitAnimation(car); }); }

engine::Routine GameAnimationManager::CarHitAnimation(engine::ObjectHandle car) {
  engine::Object* piece = car.Get();
  if (piece == nullptr) co_return;
  // The starting position is stored before the move because it is where the piece must return. The
  // target is a tenth of this manager's own position: a manager at (5, 10) sends the piece to
  // (0.5, 1, 0). The move takes 0.2 s and the wait 0.3 s, leaving a short pause before the return.
  const engine::Vec3 home = piece->transform().position();
  const engine::Vec3 own = transform().position();
  engine::Tweens::Move(*piece, engine::Vec3(own.x / 10.0f, own.y / 10.0f, 0.0f), 0.2f);
  co_await engine::WaitForSeconds(0.3);
  if (engine::Object* back = car.Get()) engine::Tweens::Move(*back, home, 0.2f);
}

// ---- breathing

void GameAnimationManager::PlayCarBreathingAnimation(const bus::SceneObject& car) {
  engine::Object* piece = car.Get();
  if (piece == nullptr) return;
  constexpr float kStep = 0.166f;
  // Three chained tweens of 0.166 s make a breath of about half a second: taller, then narrower,
  // then back to normal. Each callback holds the handle rather than the pointer, since the piece
  // can leave the board between steps. No effect is reported to the level, so breathing does not
  // hold the turn.
  engine::ObjectHandle handle = car;
  engine::Tweens::Scale(*piece, engine::Vec3(1.0f, 1.05f, 1.0f), kStep).OnComplete([handle] {
    engine::Object* second = handle.Get();
    if (second == nullptr) return;
    engine::Tweens::Scale(*second, engine::Vec3(0.95f, 1.05f, 1.0f), kStep).OnComplete([handle] {
      if (engine::Object* third = handle.Get()) engine::Tweens::Scale(*third, engine::Vec3::one(), kStep);
    });
  });
}

// ---- moves left into score

void GameAnimationManager::PlayCarToScoreAnimation() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) {
    engine::Log::Warning("the moves left cannot be converted with no level running");
    // The end event is raised even without a level, so a listener is not left waiting for a
    // conversion that cannot run.
    EventBroker::CallOnCarToScoreAnimationEnd();
    return;
  }
  GameSceneManager* scenes = GameSceneManager::Instance();
  const int levelIndex = scenes != nullptr ? scenes->currentLevel : 0;

  // A missing scene manager counts as level index 0 and therefore takes this immediate path.
  if (levelIndex <= kLastInstantConversionLevel) {
    engine::Log::Info("Carrrr to score");
    // Four moves left give 4 * 300 = 1200. This path does not lower carLimit itself.
    EventBroker::CallSetScoreValue(level->carLimit * kScorePerMoveLeft);
    EventBroker::CallOnCarToScoreAnimationEnd();
    return;
  }

  // One call shows one car and does not change carLimit. It has to be lowered before the next
  // call, or the end below is never reached: with 3 moves left, three calls show a car and the
  // fourth finishes.
  if (level->carLimit > 0) {
    if (!carToScoreCarSprites.empty()) {
      // The same index picks the picture and its text colour, so the two lists must stay in the
      // same order. If the colour list is shorter, the text keeps the colour it had.
      const int pick = engine::Random::Global().Range(0, static_cast<int>(carToScoreCarSprites.size()));
      engine::AssetHandle<engine::Sprite> picture =
          engine().assets().LoadAsync<engine::Sprite>(carToScoreCarSprites[static_cast<size_t>(pick)]);
      level->loadedAssets.push_back(picture);
      // Waiting here puts the new picture in place before the animator is switched on further
      // down.
      const engine::Sprite* sprite = picture.WaitForCompletion();
      if (engine::Image* image = carToScoreCarImage.Get(); image != nullptr && sprite != nullptr)
        image->SetSprite(sprite->name, sprite->size);
      if (engine::Text* text = ScoreText.Get(); text != nullptr && static_cast<size_t>(pick) < carToScoreColors.size())
        text->SetColor(carToScoreColors[static_cast<size_t>(pick)]);
    } else {
      engine::Log::Warning("no car pictures for the moves-left conversion");
    }
    // Each car plays the clip from its start: one already on view is switched off and on again.
    if (engine::Animator* animator = carToScoreAnimator.Get()) {
      animator->gameObject().SetActive(false);
      animator->gameObject().SetActive(true);
    }
    // Counting up before the name is built makes the first car play CAR-TO-SCORE-1. The sixteenth
    // and all later cars play CAR-TO-SCORE-16.
    ++moveCounter;
    EventBroker::CallPlaySound(fmt::format("CAR-TO-SCORE-{}", moveCounter <= kLastCarToScoreSound ? moveCounter : kLastCarToScoreSound));
    EventBroker::CallPlaySound("CAR-TO-SCORE-BACKGROUND");
    if (engine::Object* cover = backgroundCover.Get()) cover->SetActive(true);
    return;
  }

  // Also reached on the very first call when no moves are left; the background sound and cover are
  // then switched off without having been started here.
  EventBroker::CallStopSound("CAR-TO-SCORE-BACKGROUND");
  if (engine::Object* cover = backgroundCover.Get()) cover->SetActive(false);
  EventBroker::CallOnCarToScoreAnimationEnd();
}

// ---- adding moves

void GameAnimationManager::AddCarToCarList(int amount) { StartRoutine([&] { return PlayAddCarToCarList(amount); }); }

// An amount of zero or less skips the loop but still raises the end event, so a listener gets its
// answer either way.
engine::Routine GameAnimationManager::PlayAddCarToCarList(int amount) {
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectStart(kAddingMoves);
  // One copy of the speed serves the whole run, so a change to the field midway cannot put the
  // pulse and the wait out of step.
  const float speed = movesTextChangeSpeed;
  for (int move = 0; move < amount; ++move) {
    // The level is looked up again on every pass because it may have gone during the wait.
    if (LevelStateManager* level = LevelStateManager::Instance()) {
      ++level->carLimit;
      EventBroker::CallSetNextCarMoveNumber(std::to_string(level->carLimit));
    }
    if (engine::Object* counter = movesText.Get()) {
      engine::ObjectHandle handle = movesText;
      // The pulse fits inside one wait: at a speed of 0.5 the counter grows for 0.25 s, the sound
      // plays at its peak, and it shrinks for 0.25 s. Three moves therefore take about 1.5 s.
      engine::Tweens::Scale(*counter, engine::Vec3(1.3f, 1.3f, 1.0f), speed * 0.5f).OnComplete([handle, speed] {
        EventBroker::CallPlaySound("ADD-TO-MOVES");
        if (engine::Object* back = handle.Get()) engine::Tweens::Scale(*back, engine::Vec3::one(), speed * 0.5f);
      });
    }
    co_await engine::WaitForSeconds(speed);
  }
  // Listeners hear that the moves are added while the level still counts this effect as running;
  // the hold is lifted afterwards.
  EventBroker::CalladdToMovesEnd();
  if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kAddingMoves);
}

void GameAnimationManager::StartScaleAnimation(const bus::SceneObject& Obstacle) {
  // The pulse routine is borrowed from the other class but runs on this component, so the obstacle
  // needs no animation component of its own.
  if (Obstacle.IsValid()) StartRoutine([&] { return ObjectiveAndObstractAnimation::objectiveScaleAnimation(Obstacle); });
}
