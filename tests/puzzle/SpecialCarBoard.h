#pragma once
// A small running board for the special cars and the roller: a level state manager with its turn
// loop, a board of laid tiles, and helpers that place cars, obstacles and snow straight into the
// cells, plus a record of what the bus is told about removals, snow and sounds.

#include "puzzle/board/GridFunctions.h"
#include "puzzle/car/CarController.h"
#include "puzzle/car/CarDestruction.h"
#include "puzzle/car/SpecialCarFunctions.h"
#include "puzzle/cells/BaseFlatObject.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/obstacles/DynamicObstacle.h"
#include "puzzle/states/LevelStateManager.h"
#include "puzzle/tiles/Tiles.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/rendering/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Snow on the road: melts once when its id is raised, then stops listening and goes.
class TestSnow : public BaseFlatObject {
 public:
  static inline std::vector<int> meltedIds;  // every melt, by the snow's id
  void Melt(int id) {
    if (id != gameObject().GetInstanceID()) return;
    meltedIds.push_back(id);
    EventBroker::OnDestroSnow.Unsubscribe(this, &TestSnow::Melt);
    engine().Destroy(&gameObject());
  }

 protected:
  void Awake() override {
    BaseFlatObject::Awake();
    EventBroker::OnDestroSnow.Subscribe(this, &TestSnow::Melt);
  }
  void OnDestroy() override {
    EventBroker::OnDestroSnow.Unsubscribe(this, &TestSnow::Melt);
    BaseFlatObject::OnDestroy();
  }
};

class SpecialCarBoard : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  using Vec2Int = engine::Vec2Int;
  using CarColor = Ulvren::CarColor;
  using CarState = GridGameObjects::CarState;
  using Direction = MovementCheckState::Direction;

  SpecialCarBoard() {
    EventBroker::ResetAllForTests();
    TestSnow::meltedIds.clear();
    PuzzleTemplates::Register(eng.assets());
    manager = &eng.CreateObject("Level State Manager").AddComponent<LevelStateManager>();
    manager->SetRandom(&random);
    eng.Step(kFrame);
    EventBroker::StartDestroyAnimation.Subscribe(this, &SpecialCarBoard::OnDestroyAnimation);
    EventBroker::PlaySound.Subscribe(this, &SpecialCarBoard::OnSound);
  }
  ~SpecialCarBoard() override { EventBroker::ResetAllForTests(); }

  // A board of `columns` × `rows` laid tiles; every cell is free.
  void MakeBoard(int columns, int rows) {
    // Pieces of an earlier board go first.
    for (const engine::ObjectHandle& piece : pieces)
      if (engine::Object* o = piece.Get()) eng.Destroy(o);
    pieces.clear();
    eng.Step(kFrame);
    board() = BoardState{};
    board().CreateGrid(columns, rows);
    for (int x = 0; x < columns; ++x)
      for (int y = 0; y < rows; ++y) {
        auto cell = std::make_shared<GridData>();
        engine::Object& tile = Track(eng.CreateObject("tile"));
        tile.transform().SetPosition(World({x, y}));
        cell->baseTile = engine::MakeHandle(&tile.AddComponent<Tiles>());
        board().gridData[x][y] = cell;
      }
  }
  // A piece that goes with the board.
  engine::Object& Track(engine::Object& piece) {
    pieces.push_back(piece.handle());
    return piece;
  }
  void Hole(Vec2Int cell) { board().gridData[cell.x][cell.y]->baseTile.Reset(); }

  BoardState& board() { return manager->board; }
  GridData& Cell(Vec2Int cell) { return *board().gridData[cell.x][cell.y]; }
  engine::Vec3 World(Vec2Int cell) const { return GridFunctions::CellToWorld(cell, size()); }
  engine::Vec2 size() const { return {PuzzleTemplates::kCellPixels / 100.0f, PuzzleTemplates::kCellPixels / 100.0f}; }

  // A car of a colour at rest in its cell: controller, removal and body.
  engine::Handle<CarController> AddCar(Vec2Int cell, CarColor colour, Direction direction = Direction::Down,
                                       CarState state = CarState::None) {
    engine::Object& object = Track(eng.CreateObject("car"));
    object.transform().SetPosition(World(cell));
    object.AddComponent<engine::SpriteRenderer>();
    auto& car = object.AddComponent<CarController>();
    car.carDestructionScript = engine::MakeHandle(&object.AddComponent<CarDestruction>());
    return Place(car, cell, colour, direction, state);
  }
  // Puts a car made elsewhere into its cell, facing its direction.
  engine::Handle<CarController> Place(CarController& car, Vec2Int cell, CarColor colour, Direction direction,
                                      CarState state = CarState::None) {
    car.Color.colorEnum = colour;
    car.currentPositionInArray = cell;
    car.currentDirection = direction;
    car.carState = state;
    car.SetCarDirection();
    Cell(cell).car = engine::MakeHandle(&car);
    return engine::MakeHandle(&car);
  }
  // A breaking obstacle; a cone when tagged so.
  engine::Handle<DynamicObstacle> AddObstacle(Vec2Int cell, bool cone, CarColor target = CarColor::None) {
    engine::Object& object = Track(eng.CreateObject(cone ? "Cone1_0" : "WreckedCar"));
    if (cone) object.SetTag(SpecialCarFunctions::kConeTag);
    object.transform().SetPosition(World(cell));
    auto& obstacle = object.AddComponent<DynamicObstacle>();
    obstacle.SetDefaultValuesOnLoad(object.GetInstanceID(), Direction::Down, cell, 0);
    obstacle.targetColor = target;
    return engine::MakeHandle(&obstacle);
  }
  engine::Handle<TestSnow> AddSnow(Vec2Int cell) {
    engine::Object& object = Track(eng.CreateObject(PuzzleTemplates::kSnow));
    object.transform().SetPosition(World(cell));
    auto& snow = object.AddComponent<TestSnow>();
    snow.SetDefaultValuesOnLoad(object.GetInstanceID(), Direction::Top, cell, 0);
    return engine::MakeHandle(&snow);
  }

  bool HasCar(Vec2Int cell) {
    engine::Handle<CarController> car;
    return GridFunctions::TryGetCar(board(), cell, car);
  }
  bool Removed(const engine::Object& object) const {
    return std::find(destroyAnimations.begin(), destroyAnimations.end(), object.GetInstanceID()) !=
           destroyAnimations.end();
  }
  int Count(const std::string& effect) const {
    return static_cast<int>(std::count(manager->activeVFX.begin(), manager->activeVFX.end(), effect));
  }
  int Melts(int snowId) const { return static_cast<int>(std::count(TestSnow::meltedIds.begin(), TestSnow::meltedIds.end(), snowId)); }
  bool Played(const std::string& sound) const {
    return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
  }
  void StepSeconds(double seconds) {
    const double end = eng.time().time + seconds;
    while (eng.time().time < end - 1e-9) eng.Step(kFrame);
  }

  void OnDestroyAnimation(const bus::SceneObject& object) { destroyAnimations.push_back(object.instanceId()); }
  void OnSound(const std::string& name) { sounds.push_back(name); }

  engine::Engine eng;
  engine::Random random{1};
  LevelStateManager* manager = nullptr;
  std::vector<int> destroyAnimations;  // ids of the objects handed to the destroy animation
  std::vector<std::string> sounds;
  std::vector<engine::ObjectHandle> pieces;
};
