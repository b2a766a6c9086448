/*
 * Ties one missile on the board to the controller that counts and launches the level's missiles.
 * Awake fills the unset handles, listens to the neighbour watcher and joins the controller's list.
 * The first firing raises the controller's count by one, and the controller's launch routine later
 * calls TakeOff. The listener is dropped at that firing or at destruction, whichever comes first;
 * a connection_ of 0 means there is none.
 */
#include "puzzle/obstacles/Missile.h"

#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/obstacles/MissileController.h"
#include "puzzle/obstacles/NearbyDestruction.h"

#include "engine/core/Log.h"

void Missile::Awake() {
  if (!nearbyDestructionScript.IsValid())
    nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  if (!dynamicObstacleScript.IsValid()) dynamicObstacleScript = engine::MakeHandle(GetComponent<DynamicObstacle>());
  if (!missileSpriteRenderer.IsValid())
    missileSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  if (!missiletrailRenderer.IsValid())
    missiletrailRenderer = engine::MakeHandle(GetComponentInChildren<engine::TrailRenderer>(true));

  // The listener keeps a handle and looks the missile up at each firing, so a firing after the
  // missile has gone does nothing.
  if (NearbyDestruction* watch = nearbyDestructionScript.Get())
    connection_ = watch->OnDestruction.Connect([self = engine::MakeHandle(this)] {
      if (Missile* missile = self.Get()) missile->RemoveMissileFromTheList();
    });
  if (MissileController* controller = MissileController::instance())
    controller->missileScripts.push_back(engine::MakeHandle(this));
  else
    engine::Log::Warning("a missile was made with no missile controller in the level");
}

// The missile's own piece ends the "DestroyAnimation" entry its clip started (at the key frame, or
// when it goes before it); the missile itself started none and ends none.
void Missile::OnDestroy() { Disconnect(); }

void Missile::Disconnect() {
  if (connection_ == 0) return;
  if (NearbyDestruction* watch = nearbyDestructionScript.Get()) watch->OnDestruction.Disconnect(connection_);
  connection_ = 0;
}

void Missile::RemoveMissileFromTheList() {
  if (armed_) return;
  // The flag and the disconnect come before the controller is told, so a further firing cannot
  // count this missile twice.
  armed_ = true;
  Disconnect();
  if (MissileController* controller = MissileController::instance())
    controller->SetNumberOfActivatedMissiles(controller->numberOfActivatedMissiles() + 1);
}

// Each part is looked up separately, so a missile without a picture or trail still has its
// obstacle destroyed.
void Missile::TakeOff() {
  if (DynamicObstacle* obstacle = dynamicObstacleScript.Get()) obstacle->DestroyWithEffect();
  if (engine::SpriteRenderer* picture = missileSpriteRenderer.Get()) {
    picture->SetSortingLayerName(kFlightLayer);
    picture->SetSortingOrder(kFlightSortingOrder);
  }
  if (engine::TrailRenderer* trail = missiletrailRenderer.Get()) {
    trail->SetSortingLayerName(kFlightLayer);
    trail->SetSortingOrder(kFlightSortingOrder);
  }
}
