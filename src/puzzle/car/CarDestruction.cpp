/*
 * Takes cars off the board and settles what that means for the score, the cells, the colour counts
 * and the car queue. Movement calls DestroyCarOnExit once the drive off the board is over; a
 * colour match or a clearing effect empties the cell first and then asks the bus for the particle
 * and the destroy animation. A tow truck's elimination reaches DestroyCar through a laser tween.
 * The colour count is lowered in OnDestroy, when the object itself goes, and not by the road that
 * removed the car.
 */
#include "puzzle/car/CarDestruction.h"

#include "puzzle/board/ColorFunctions.h"
#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/Movement.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Tweens.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kTowTruckLaser = "TowTruckLaser";
constexpr float kLaserFlight = 0.4f;

// An object the asset service does not take back is destroyed directly, so cars from either source
// can be passed.
void Release(engine::Object& object) {
  if (!object.engine().assets().ReleaseInstance(&object)) object.engine().Destroy(&object);
}

// The tags of the given templates, read by building each one, asleep, under a hidden holder.
std::vector<std::string> TagsOf(engine::Engine& eng, const std::vector<std::string>& keys) {
  std::vector<std::string> tags;
  tags.reserve(keys.size());
  engine::Object& holder = eng.CreateObject("Template tag reader");
  // Asleep before the first build: a CarDestruction that woke here would subscribe to the colour
  // elimination like a real car.
  holder.SetActive(false);
  for (const std::string& key : keys) {
    engine::AssetHandle<engine::ObjectTemplate> loaded = eng.assets().LoadAsync<engine::ObjectTemplate>(key);
    const engine::ObjectTemplate* prefab = loaded.WaitForCompletion();
    std::string tag;
    if (prefab != nullptr) {
      engine::Object& built = eng.Instantiate(
          [prefab](engine::Object& o) {
            o.SetName(prefab->key);
            if (prefab->builder) prefab->builder(o);
          },
          &holder);
      tag = built.tag();
    }
    if (loaded.IsValid()) eng.assets().Release(loaded);
    // Pushed even when the load gave nothing, as an empty tag, because OnDestroy pairs tags[i]
    // with entry i of the list.
    tags.push_back(std::move(tag));
  }
  eng.Destroy(&holder);
  return tags;
}

}  // namespace

void CarDestruction::Awake() {
  if (!carControllerScript.IsValid()) carControllerScript = engine::MakeHandle(GetComponent<CarController>());
  EventBroker::OnElimainateAColor.Subscribe(this, &CarDestruction::CheckColorElimination);
}

void CarDestruction::OnDestroy() {
  EventBroker::OnElimainateAColor.Unsubscribe(this, &CarDestruction::CheckColorElimination);
  LevelStateManager* level = LevelStateManager::Instance();
  if (level == nullptr) return;
  // The controller goes in the same destruction as this component and may be marked gone first;
  // its record is still there to read.
  const std::shared_ptr<CarController> car = carControllerScript.weak().lock();
  const Ulvren::CarColor colour = car ? car->Color.colorEnum : Ulvren::CarColor::None;
  try {
    ColorFunctions::SubtractFromColor(level->board, colour);
    // While another car of the colour is left, the queue keeps its templates. With two such cars
    // the first to go leaves a count of 1 and stops here; the second leaves 0, and the templates
    // with its tag are dropped from both lists.
    if (ColorFunctions::GetColorCount(level->board, colour) > 0) return;
    const std::string& tag = gameObject().tag();
    for (std::vector<std::string>* list : {&level->availableCarsList, &level->tempCarList}) {
      const std::vector<std::string> tags = TagsOf(engine(), *list);
      std::vector<std::string> kept;
      for (size_t i = 0; i < list->size(); ++i)
        if (tags[i] != tag) kept.push_back((*list)[i]);
      *list = std::move(kept);
    }
  } catch (const std::exception&) {
    engine::Log::Warning("the colour lists could not be brought up to date for colour {}", static_cast<int>(colour));
  }
}

void CarDestruction::DestroyCarOnExit() {
  if (destroyed) return;
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  const engine::Vec3 size = Movement::CellSize();
  const engine::Vec3 at = transform().position();
  // One cell back along the drive, since the car already stands past the edge. A car driving right
  // that stops at x = 6, with cells 1 wide, shows its score at x = 5.
  const engine::Vec3 popUp(at.x - car->movingAxis.x * size.x, at.y - car->movingAxis.y * size.y,
                           at.z - car->movingAxis.z * size.z);
  ++level->numberOfCarsDestroyed;
  int score = 0;
  engine::Color colour = engine::Color::white();
  if (car->isObjective) {
    EventBroker::CallMoveObjectAnimation(popUp, car->objectiveType, objectiveIconScale);
    EventBroker::CallOnShowReactionsAtLocation(gameObject().handle(), Ulvren::EmojiType::Satisfied,
                                               engine::Color(1, 1, 1, 1),
                                               Ulvren::EmojiBackgroundType::CircularSpeechBubble);
    // Objective cars score a flat 250 but count as moved out too, which raises the score of the
    // ordinary cars after them.
    ++level->numberOfCarsMovedOut;
    score = 250;
  } else {
    const int n = ++level->numberOfCarsMovedOut;
    EventBroker::CallPlaySound("POINTS");
    // Grows by 5 with each car out: an ordinary car gives 30 as the first and 40 as the third,
    // whatever kind the second was.
    score = 5 * n + 25;
    colour = car->Color.color;
  }
  EventBroker::CallShowScoreNumberAtLocation(score, popUp, colour);
  destroyed = true;
  std::erase(level->movingCars, gameObject().GetInstanceID());
  Release(gameObject());
}

void CarDestruction::DestoryCarOnColorMatch(float) {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  using State = GridGameObjects::CarState;
  if ((car->carState & State::Locked) != State::None) {
    // A lock absorbs the match and the car stays. With two locks the first match leaves 1 and the
    // state untouched; the second leaves 0, and only then does the state change.
    if (--car->numberOfLocks < 0) return;
    GridFunctions::MarkAsMovable(level->board, car->currentPositionInArray);
    EventBroker::CallPlaySound("UNLOCK");
    if (engine::Animator* animator = car->carLockAnimator.Get()) animator->SetTrigger("Exit");
    if (car->numberOfLocks <= 0) car->carState = static_cast<State>(static_cast<int>(car->carState) - 1);
    return;
  }
  ++level->numberOfCarsDestroyed;
  // The cell is emptied now and not when the object goes, so the board does not hold a car that is
  // only playing out its animation.
  RemoveCarFromCurrenPossition();
  EventBroker::CallInstantiateDestructionParticleAtLocation(transform().position().xy());
  EventBroker::CallDestroyAnimation(gameObject().handle());
  // Unlike DestroyCar, this road only resets the direction and leaves the change of state to its
  // caller.
  level->MovementCheckState.currentDirection = BoardDirection::Down;
}

void CarDestruction::DestroyCar(float) {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  ++level->numberOfCarsDestroyed;
  engine::Handle<BaseFlatObject> flat;
  if (GridFunctions::TryGetFlatObjectOfKind(level->board, car->currentPositionInArray, PuzzleTemplates::kSnow, flat))
    EventBroker::CallOnDestroySnow(flat->gameObject().GetInstanceID());
  RemoveCarFromCurrenPossition();
  EventBroker::CallInstantiateDestructionParticleAtLocation(transform().position().xy());
  EventBroker::CallDestroyAnimation(gameObject().handle());
  level->MovementCheckState.currentDirection = BoardDirection::Down;
  // A late laser or clearing leaves a finished level alone.
  level->ResumeAfterBoardChange(&level->vfxState, &level->MovementCheckState);
}

void CarDestruction::RemoveCarFromCurrenPossition() {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  // Only this car's own entry: a second removal must not empty a cell another car took meanwhile.
  if (GridData* cell = GridFunctions::GetCell(level->board, car->currentPositionInArray))
    if (cell->car.Get() == car) cell->car.Reset();
  GridFunctions::MarkAsMovable(level->board, car->currentPositionInArray);
}

void CarDestruction::CheckColorElimination(Ulvren::CarColor color, engine::Vec2 eliminatorPossition,
                                           const bus::SceneObject& effect) {
  CarController* car = carControllerScript.Get();
  LevelStateManager* level = LevelStateManager::Instance();
  if (car == nullptr || level == nullptr) return;
  using State = GridGameObjects::CarState;
  // Each car decides for itself, so one event sends a separate laser to every uncovered car of the
  // colour.
  if (color != car->Color.colorEnum || (car->carState & State::UnderTarp) != State::None) return;
  level->OnEffectStart(kTowTruckLaser);
  // The effect names its template; without one a bare object stands for the laser.
  const engine::Object* model = effect.Get();
  const std::string key = model ? model->name() : std::string(kTowTruckLaser);
  engine::Object* laser = nullptr;
  if (engine().assets().HasTemplate(key)) laser = engine().assets().InstantiateAsync(key).WaitForCompletion();
  // A missing template must not skip the flight, since its completion ends the effect and destroys
  // the car.
  if (laser == nullptr) laser = &engine().CreateObject(key);
  laser->transform().SetPosition({eliminatorPossition.x, eliminatorPossition.y, 0});
  laser->transform().SetEulerAngles({0, 0, 0});
  // A handle instead of this, because the car may go while the laser flies; the effect must end
  // even then. It ends before DestroyCar resumes the turn, so this laser is no longer waited for.
  engine::Handle<CarDestruction> self = engine::MakeHandle(this);
  engine::Tweens::Move(*laser, transform().position(), kLaserFlight).OnComplete([self] {
    if (LevelStateManager* live = LevelStateManager::Instance()) live->OnEffectEnd(kTowTruckLaser);
    if (CarDestruction* removal = self.Get()) removal->DestroyCar(0);
  });
}

// Neither scores nor empties the cell; OnDestroy still brings the colours up to date.
engine::Routine CarDestruction::ReleaseAfterDelay(float delay) {
  co_await engine::WaitForSeconds(delay);
  Release(gameObject());
}
