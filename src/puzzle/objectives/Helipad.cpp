/*
 * Runs a one-time landing. Placement records the cell, each zone check looks for cars and
 * obstacles, and the first clear check goes through ObjectiveDone to a delayed OnEndOfAnimation.
 * landed_ stops repeats, checking_ mirrors the event subscription and landing_ mirrors the effect
 * entry, so each is released once, whether in the normal course or by OnDestroy.
 */
#include "puzzle/objectives/Helipad.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/board/TutorialLayers.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/physics/LayerMask.h"
#include "engine/core/Log.h"

void Helipad::Awake() {
  BaseFlatObject::Awake();
  if (!helipadSpriteRenderer.IsValid()) helipadSpriteRenderer = spriteRenderer;
}

void Helipad::Start() {
  // ObjectiveDone is public and may have run before Start; a helipad that has already landed must
  // not subscribe again.
  if (landed_) return;
  EventBroker::OnHelipadCheck.Subscribe(this, &Helipad::ZoneCheck);
  checking_ = true;
}

void Helipad::OnDestroy() {
  BaseFlatObject::OnDestroy();
  if (checking_) EventBroker::OnHelipadCheck.Unsubscribe(this, &Helipad::ZoneCheck);
  checking_ = false;
  // When the helipad goes during the landing, the effect entry is closed here, since otherwise the
  // turn loop would keep waiting for it.
  if (landing_) {
    landing_ = false;
    if (LevelStateManager* level = LevelStateManager::Instance()) level->OnEffectEnd(kEffect);
  }
}

void Helipad::SetDefaultValuesOnLoad(int, BoardDirection, engine::Vec2Int position, int) {
  currentPossitionInArray = position;
  positionInArray = position;
  LevelStateManager* level = LevelStateManager::Instance();
  if (GridData* cell = level ? GridFunctions::GetCell(level->board, position) : nullptr)
    cell->flatObject = engine::MakeHandle(static_cast<BaseFlatObject*>(this));
  else
    engine::Log::Warning("a helipad was placed off the board at {},{}", position.x, position.y);
  EventBroker::OnSetDefaultValuesOnLoad.Unsubscribe(this, &BaseFlatObject::SetDefaultValuesOnLoad);
}

std::array<engine::Vec2Int, 4> Helipad::Zone() const {
  // For a helipad at (3, 5) the zone is (3, 5), (3, 6), (4, 5) and (4, 6).
  const engine::Vec2Int c = currentPossitionInArray;
  return {engine::Vec2Int(c.x, c.y), engine::Vec2Int(c.x, c.y + 1), engine::Vec2Int(c.x + 1, c.y),
          engine::Vec2Int(c.x + 1, c.y + 1)};
}

void Helipad::ZoneCheck() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr || landed_) return;
  // The first car or obstacle found ends the check with nothing changed, so the next raise starts
  // afresh.
  for (const engine::Vec2Int cell : Zone()) {
    engine::Handle<CarController> car;
    ObstacleHandle obstacle;
    if (GridFunctions::TryGetCar(level->board, cell, car) || GridFunctions::TryGetObstacle(level->board, cell, obstacle))
      return;
  }
  ObjectiveDone();
}

void Helipad::addObstacleToArray() {
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  for (const engine::Vec2Int cell : Zone()) {
    if (GridData* data = GridFunctions::GetCell(level->board, cell))
      data->obstacle = ObstacleHandle(*this);
    else
      engine::Log::Warning("the helipad's zone leaves the board at {},{}", cell.x, cell.y);
  }
}

void Helipad::ObjectiveDone() {
  if (landed_) return;
  // Set before the events below, so a call that comes back in while they run stops at the guard.
  landed_ = true;
  addObstacleToArray();
  if (engine::Object* craft = helicopter.Get()) craft->SetActive(true);
  EventBroker::CallPlaySound("HELICOPTER-LANDING-SOUND");
  if (checking_) EventBroker::OnHelipadCheck.Unsubscribe(this, &Helipad::ZoneCheck);
  checking_ = false;
  const engine::Animator* animator = helicopterAnimator.Get();
  // The clip count is used directly as seconds: one clip gives a wait of 1.5 s, and a missing
  // animator gives 0 + 0.5 = 0.5 s.
  const int clips = animator ? animator->GetCurrentClipCount() : 0;
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    // The entry is added before the level enters vfxState, so the effects wait already has
    // something to wait for.
    level->OnEffectStart(kEffect);
    landing_ = true;
    level->GoToState(&level->vfxState, nullptr);
  }
  Invoke("OnEndOfAnimation", static_cast<float>(clips) + 0.5f, [this] { OnEndOfAnimation(); });
}

void Helipad::OnEndOfAnimation() {
  LevelStateManager* level = LevelStateManager::Instance();
  // landing_ is still false if there was no level at the landing, so only an entry that was really
  // started gets ended.
  if (landing_) {
    landing_ = false;
    if (level) level->OnEffectEnd(kEffect);
  }
  const engine::Vec3 position = transform().position();
  EventBroker::CallShowScoreNumberAtLocation(kLandingScore, position, engine::Color::white());
  EventBroker::CallOnShowReactionsAtLocation(gameObject().handle(), Ulvren::EmojiType::Satisfied,
                                             engine::Color::white(), Ulvren::EmojiBackgroundType::CircularSpeechBubble);
  const int obstacleLayer = engine::LayerMask::NameToLayer("Obstacle");
  // A negative index leaves the object's layer as it was; the tag is set either way.
  if (obstacleLayer >= 0) gameObject().SetLayer(obstacleLayer);
  gameObject().SetTag("Obstacle");
  EventBroker::CallMoveObjectAnimation(position, Ulvren::LevelData::Objective::Helicopter, 1);
}

void Helipad::SetLayerToTutorial() {
  TutorialLayers::ToTutorial(helipadSpriteRenderer.Get(), helipadDefaultLayer, helipadTutorialLayer);
  TutorialLayers::ToTutorial(helicopterSpriteRenderer.Get(), helicopterDefaultLayer, helicopterTutorialLayer);
}

void Helipad::SetLayerToNormal() {
  TutorialLayers::ToNormal(helipadSpriteRenderer.Get(), helipadDefaultLayer);
  TutorialLayers::ToNormal(helicopterSpriteRenderer.Get(), helicopterDefaultLayer);
}
