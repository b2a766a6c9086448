/*
 * Answers the car's special-move signal once: it opens an effect entry, lists itself among the
 * moving cars and plays a clip chosen by the car's direction. The clip's events come back into
 * this component to send a colour out and to have the truck destroyed. acted_ records that both
 * entries were made, and OnDestroy takes them back, which is what releases the turn.
 */
#include "puzzle/car/TowTruckScript.h"

#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {
const std::string kTowTruckAnimation = "TowTruckAnimation";
}

void TowTruckScript::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  if (!animator.IsValid()) animator = engine::MakeHandle(GetComponent<engine::Animator>());
  // The id is kept for Leave; 0 stands for no connection, which is also the state when no
  // controller is found.
  if (CarController* car = carControllerScript.Get()) connection_ = car->OnSpecialMove.Connect([this] { SpecialMove(); });
  RegisterAnimationEvent("EliminateTheColor", [this] { EliminateTheColor(); });
  RegisterAnimationEvent("DestroyCar", [this] {
    if (CarDestruction* destruction = GetComponent<CarDestruction>()) destruction->DestroyCar(0);
  });
}

void TowTruckScript::OnDestroy() {
  // Only a truck that acted has entries to take back; the effect name is shared by all tow trucks,
  // so ending it here without having started it could end another truck's entry.
  if (acted_) {
    if (LevelStateManager* level = LevelStateManager::Instance()) {
      level->OnEffectEnd(kTowTruckAnimation);
      auto entry = std::find(level->movingCars.begin(), level->movingCars.end(), GetInstanceID());
      if (entry != level->movingCars.end()) level->movingCars.erase(entry);
    }
  }
  Leave();
}

// SpecialMove calls this after acting and OnDestroy calls it again; clearing connection_ makes the
// second call do nothing.
void TowTruckScript::Leave() {
  if (connection_ == 0) return;
  if (CarController* car = carControllerScript.Get()) car->OnSpecialMove.Disconnect(connection_);
  connection_ = 0;
}

void TowTruckScript::SpecialMove() {
  LevelStateManager* level = LevelStateManager::Instance();
  // Without a level nothing is marked as done, so a later signal can still start the work.
  if (acted_ || level == nullptr) return;
  acted_ = true;
  if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
  // Both entries go in before the clip is tried, so a truck that works at once also has them for
  // OnDestroy to remove.
  level->OnEffectStart(kTowTruckAnimation);
  level->movingCars.push_back(GetInstanceID());
  const bool working = Animation();
  EventBroker::CallPlaySound("TOW-TRUCK-WORK-SPECIAL");
  Leave();
  // The clips send the colour and end the truck's stay; without them the truck would hold the
  // turn for good, so the work is done at once.
  if (!working) {
    engine::Log::Warning("the tow truck has no work animation to play; it works at once");
    EliminateTheColor();
    if (CarDestruction* destruction = GetComponent<CarDestruction>()) destruction->DestroyCar(0);
    else engine().Destroy(&gameObject());
  }
}

bool TowTruckScript::Animation() {
  engine::Animator* a = animator.Get();
  const CarController* car = carControllerScript.Get();
  if (a == nullptr || car == nullptr || a->controller() == nullptr) return false;
  switch (car->currentDirection) {
    case BoardDirection::Down: return a->Play("Down");
    case BoardDirection::Left: return a->Play("Left");
    case BoardDirection::Top: return a->Play("Up");
    case BoardDirection::Right: return a->Play("Right");
    default: return false;
  }
}

Ulvren::CarColor TowTruckScript::EliminateTheColor() {
  using Ulvren::CarColor;
  const CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return CarColor::None;
  const engine::Vec2Int at = car->currentPositionInArray;
  CarColor colour = CarColor::None;
  // The first cell that offers a colour wins, so the order is the priority. For a truck at (3,4)
  // heading down the cells are (3,5), (4,4), (2,4), (3,5) again and (3,3); the repeat changes
  // nothing. With false as the last argument, a car under a tarp still offers its colour.
  for (engine::Vec2Int cell : {SpecialCarFunctions::AheadOf(*car), engine::Vec2Int(at.x + 1, at.y),
                               engine::Vec2Int(at.x - 1, at.y), engine::Vec2Int(at.x, at.y + 1),
                               engine::Vec2Int(at.x, at.y - 1)}) {
    colour = SpecialCarFunctions::ColorOfCell(level->board, cell, false);
    if (colour != CarColor::None) break;
  }
  if (colour == CarColor::None && !level->tempCarList.empty())
    colour = SpecialCarFunctions::ColorOfCarTemplate(level->tempCarList.back());
  if (colour == CarColor::None) {
    engine::Log::Info("the tow truck found no colour to take");
    return colour;
  }
  const engine::Vec3 here = transform().position();
  // The bus hands the laser on as an object: an inactive copy of its template, named after the
  // template, which the cars copy; it goes at the end of the frame.
  engine::ObjectHandle laser;
  if (!specialMoveEffect.empty()) {
    if (engine::Object* pattern = engine().assets().Instantiate(specialMoveEffect)) {
      pattern->SetActive(false);
      pattern->transform().SetPosition(here);
      laser = pattern->handle();
    }
  }
  // The laser handle is empty when no template is set or none could be made; the colour is sent
  // all the same.
  EventBroker::CallOnElimainateAColor(colour, engine::Vec2(here.x, here.y), laser);
  if (engine::Object* pattern = laser.Get()) engine().Destroy(pattern);
  return colour;
}
